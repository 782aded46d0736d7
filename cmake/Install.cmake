# Installed layout (GNUInstallDirs):
#   bin/tallylamp                        the monitor
#   libexec/tallylamp/remote-restart     its remote-restart helper
#   <libdir>/tallylamp/tallylamp-*.so    modules it loads on first use (sound,
#                                        skin archives, printing)
#   share/tallylamp/skins/opus/          the shipped skin
#   share/tallylamp/help/index.html      the help page
#   share/tallylamp/translations/        the windows' translations (.qm)
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1
# The program finds the helper and the data folder from its own folder
# (../libexec/tallylamp, ../share/tallylamp) and its modules in
# ../<libdir>/tallylamp, else beside itself; the user's files go to
# $XDG_CONFIG_HOME/tallylamp. The build folder's program/ keeps working
# as a portable program folder.
include(GNUInstallDirs)

set(TALLY_APP_ID example.greyheron.TallyLamp)
set(TALLY_DIST_DIR ${PROJECT_SOURCE_DIR}/app/dist)
set(TALLY_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/tallylamp)

install(TARGETS tallylamp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT monitor)
get_property(tally_modules GLOBAL PROPERTY TALLY_MODULES)
install(TARGETS ${tally_modules} LIBRARY DESTINATION ${TALLY_MODULE_INSTALL_DIR} COMPONENT monitor
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/reboot/remote-restart.sh
    DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tallylamp RENAME remote-restart COMPONENT monitor)
install(FILES ${TALLY_QM_FILES}
    DESTINATION ${TALLY_DATA_INSTALL_DIR}/translations COMPONENT monitor)
install(DIRECTORY ${TALLY_PROGRAM_DIR}/skins/opus
    DESTINATION ${TALLY_DATA_INSTALL_DIR}/skins COMPONENT monitor)
install(FILES ${PROJECT_SOURCE_DIR}/ui/help/index.html
    DESTINATION ${TALLY_DATA_INSTALL_DIR}/help COMPONENT monitor)
install(FILES ${PROJECT_SOURCE_DIR}/app/sample/TallyLamp.ini
    DESTINATION ${TALLY_DATA_INSTALL_DIR}/sample COMPONENT monitor)
install(FILES ${TALLY_DIST_DIR}/${TALLY_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT monitor)
install(FILES ${TALLY_DIST_DIR}/${TALLY_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT monitor)
install(FILES ${TALLY_DIST_DIR}/tallylamp.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT monitor)
set(TALLY_MAN_PAGE ${CMAKE_BINARY_DIR}/man/tallylamp.1.gz)
add_custom_command(OUTPUT ${TALLY_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${TALLY_DIST_DIR}/tallylamp.1 > ${TALLY_MAN_PAGE}
    DEPENDS ${TALLY_DIST_DIR}/tallylamp.1
    COMMENT "Compressing the manual page")
add_custom_target(tally_man_page ALL DEPENDS ${TALLY_MAN_PAGE})
install(FILES ${TALLY_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT monitor)

# The icon's bitmap sizes, rendered from the drawing at build time.
find_program(TALLY_RSVG_CONVERT rsvg-convert)
if(TALLY_RSVG_CONVERT)
    set(icon_pngs)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tallylamp.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${TALLY_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
                    ${TALLY_DIST_DIR}/tallylamp.svg
            DEPENDS ${TALLY_DIST_DIR}/tallylamp.svg
            COMMENT "Rendering the ${size}x${size} icon")
        list(APPEND icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT monitor)
    endforeach()
    add_custom_target(tally_icons ALL DEPENDS ${icon_pngs})
else()
    message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# Debian wants each package's copyright file under its documentation folder.
install(FILES ${TALLY_DIST_DIR}/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallylamp COMPONENT monitor)
if(TARGET tallylamp-gateway)
    install(FILES ${TALLY_DIST_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tallylamp-gateway COMPONENT gateway)
endif()

# The headless monitor as a systemd user service.
install(FILES ${TALLY_DIST_DIR}/tallylamp.service
    DESTINATION lib/systemd/user COMPONENT monitor)
