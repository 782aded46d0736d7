# Each library sees only its own folder and the folders of the libraries it
# links. Instead of the source tree's top folder, a library offers an include
# root of its own under build/include/<target>/ that holds nothing but a link
# to its folder, so "#include "core/Settings.h"" compiles only in a target that
# links tally::core (itself or through a PUBLIC link): an include that crosses
# a layer without a link is a compile error.
set(TALLY_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# tally_include_root(<target> <PUBLIC|INTERFACE> <prefix> [FROM <folder>])
# Makes "#include "<prefix>/..."" reach <folder> (default: the source folder
# named <prefix>) in <target> and, by <scope>, in what links it.
function(tally_include_root target scope prefix)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "FROM" "")
    if(NOT arg_FROM)
        set(arg_FROM ${PROJECT_SOURCE_DIR}/${prefix})
    endif()
    set(root ${TALLY_INCLUDE_ROOTS}/${target})
    get_filename_component(parent ${root}/${prefix} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${arg_FROM} ${root}/${prefix} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
endfunction()

# tally_include_files(<target> <PUBLIC|INTERFACE> <prefix> <file>...)
# The same for single headers, for a folder whose other files belong to
# another library.
function(tally_include_files target scope prefix)
    set(root ${TALLY_INCLUDE_ROOTS}/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${prefix})
    foreach(file IN LISTS ARGN)
        get_filename_component(name ${file} NAME)
        file(CREATE_LINK ${file} ${root}/${prefix}/${name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} ${root})
endfunction()
