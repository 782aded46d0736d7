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
    set_property(GLOBAL APPEND PROPERTY TALLY_LAYER_TARGETS ${target})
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
    set_property(GLOBAL APPEND PROPERTY TALLY_LAYER_TARGETS ${target})
endfunction()

# tally_check_acyclic(): fails the configuration when the links between the
# project's libraries form a cycle, which CMake would accept between static
# libraries. Checks every target given an include root above.
function(tally_check_acyclic)
    get_property(targets GLOBAL PROPERTY TALLY_LAYER_TARGETS)
    foreach(target IN LISTS targets)
        _tally_visit_links(${target} "")
    endforeach()
endfunction()

# The project's libraries that <target> links, by their real names.
function(_tally_project_links target out)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    set(result)
    foreach(link IN LISTS links)
        if(TARGET ${link})
            get_target_property(aliased ${link} ALIASED_TARGET)
            if(aliased)
                set(link ${aliased})
            endif()
            get_property(ours GLOBAL PROPERTY TALLY_LAYER_TARGETS)
            if(link IN_LIST ours)
                list(APPEND result ${link})
            endif()
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_tally_visit_links target path)
    if(target IN_LIST path)
        list(APPEND path ${target})
        list(JOIN path " -> " chain)
        message(FATAL_ERROR "The libraries' links form a cycle: ${chain}")
    endif()
    get_property(done GLOBAL PROPERTY TALLY_ACYCLIC_${target})
    if(done)
        return()
    endif()
    _tally_project_links(${target} links)
    list(APPEND path ${target})
    foreach(link IN LISTS links)
        _tally_visit_links(${link} "${path}")
    endforeach()
    set_property(GLOBAL PROPERTY TALLY_ACYCLIC_${target} TRUE)
endfunction()
