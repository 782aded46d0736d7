# Run by CPack after staging each package's files, before it builds them:
# - every file a package puts under /etc is one of its conffiles, kept across
#   upgrades when the administrator changed it and removed only on purge.
#   Writes <build>/debian/conffiles/<component>/conffiles for each component
#   that has such files; a package without any gets none (CPack notes the
#   missing file and leaves it out);
# - manual pages are compressed, as Debian requires, whichever install rule
#   put them there.
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    set(staged "${CPACK_TEMPORARY_DIRECTORY}/${component}")

    file(GLOB_RECURSE pages LIST_DIRECTORIES false "${staged}/usr/share/man/*")
    foreach(page IN LISTS pages)
        if(NOT page MATCHES "\\.gz$")
            execute_process(COMMAND gzip -9 -n -f "${page}" COMMAND_ERROR_IS_FATAL ANY)
        endif()
    endforeach()

    set(list "${CPACK_TALLY_CONFFILES_DIR}/${component}/conffiles")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${staged}" "${staged}/etc/*")
    if(NOT files)
        file(REMOVE "${list}")
        continue()
    endif()
    list(SORT files)
    set(text "")
    foreach(file IN LISTS files)
        string(APPEND text "/${file}\n")
    endforeach()
    file(WRITE "${list}" "${text}")
endforeach()
