# Debian packages with CPack: "tallylamp" (the monitor) and, when the
# gateway is part of the build, "tallylamp-gateway". scripts/package.sh
# builds them. Dependencies are computed from the binaries (dpkg-shlibdeps).
set(TALLY_MAINTAINER "Tally Lamp maintainers <support@grey-heron.example>")
set(TALLY_DEB_RELEASE 1)
set(TALLY_DEB_VERSION ${PROJECT_VERSION}-${TALLY_DEB_RELEASE})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallylamp)
set(CPACK_PACKAGE_VENDOR Grey-Heron)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TALLY_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TALLY_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TALLY_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.grey-heron.example/)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_TALLY_CONFFILES_DIR ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianStaging.cmake)
set(CPACK_COMPONENTS_ALL monitor)
set(CPACK_DEBIAN_MONITOR_PACKAGE_NAME tallylamp)
set(CPACK_DEBIAN_MONITOR_PACKAGE_SECTION net)
# No file capability: the program links the toolkit, which loads plugins
# from folders the environment names. It pings on ICMP ping sockets, which
# the system allows for the groups in net.ipv4.ping_group_range.
string(CONCAT CPACK_COMPONENT_MONITOR_DESCRIPTION
    "network device monitor on a small always-on-top bar\n"
    "Tally Lamp shows one tile per network device on a small, borderless bar\n"
    "that stays on top of other windows. At a set interval it pings every\n"
    "device and shows each tile as answered, failed or low on disk space.\n"
    "When devices keep failing it raises the alerts chosen in its settings:\n"
    "a sound, a printed status report, a program, e-mail and SMS through a\n"
    "notification gateway, and a message box. It restarts devices over SSH\n"
    "on a schedule or on demand.")

if(TARGET tallylamp-gateway)
    list(APPEND CPACK_COMPONENTS_ALL gateway)
    set(CPACK_DEBIAN_GATEWAY_PACKAGE_NAME tallylamp-gateway)
    set(CPACK_DEBIAN_GATEWAY_PACKAGE_SECTION net)
    # Its configuration under /etc is listed as conffiles at packaging time.
    # The maintainer scripts reload systemd, restart a running gateway on an
    # upgrade and stop it on removal, through deb-systemd-invoke (from the
    # essential package init-system-helpers, so no dependency is declared).
    set(CPACK_DEBIAN_GATEWAY_PACKAGE_CONTROL_EXTRA
        ${CPACK_TALLY_CONFFILES_DIR}/gateway/conffiles
        ${PROJECT_SOURCE_DIR}/gateway/dist/debian/postinst
        ${PROJECT_SOURCE_DIR}/gateway/dist/debian/prerm
        ${PROJECT_SOURCE_DIR}/gateway/dist/debian/postrm)
    string(CONCAT CPACK_COMPONENT_GATEWAY_DESCRIPTION
        "notification gateway for Tally Lamp\n"
        "A small service that answers the requests the Tally Lamp monitor sends\n"
        "(e-mail, SMS, release query) and delivers them: e-mail over SMTP, SMS\n"
        "through a configured HTTP provider or command. Its systemd unit is\n"
        "installed but not enabled.")
endif()

# Each package's Debian changelog, compressed reproducibly.
foreach(package IN ITEMS tallylamp tallylamp-gateway)
    if(package STREQUAL tallylamp-gateway AND NOT TARGET tallylamp-gateway)
        continue()
    endif()
    set(TALLY_PACKAGE ${package})
    set(changelog ${CMAKE_BINARY_DIR}/debian/${package}/changelog.Debian)
    configure_file(${PROJECT_SOURCE_DIR}/app/dist/debian/changelog.in ${changelog} @ONLY)
    add_custom_command(OUTPUT ${changelog}.gz
        COMMAND gzip -9 -n -f -k ${changelog}
        DEPENDS ${changelog}
        COMMENT "Compressing the ${package} changelog")
    add_custom_target(tally_changelog_${package} ALL DEPENDS ${changelog}.gz)
    if(package STREQUAL tallylamp)
        set(component monitor)
    else()
        set(component gateway)
    endif()
    install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
        COMPONENT ${component})
endforeach()

include(CPack)
