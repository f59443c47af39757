# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=<install_manifest.txt> -DDIRECTORIES=<install_directories.txt> -P uninstall.cmake
# Removes every file CMake's install manifest lists, then every directory the install record
# (cmake/scripts/prepare_install.cmake) says the install created, if it is empty by then. The
# record says where the last plain install went: its prefix, the DESTDIR it was run with, the
# directories it wrote files into. The manifest lists absolute paths without DESTDIR. Only
# what that install wrote is removed: run with another DESTDIR (or none, after a staged
# install), the uninstall refuses and removes nothing, since the same paths under another root
# are another install's files (a distribution's /usr/bin/Veskrun, say); so it does for a
# manifest that lists a file outside the directories the install wrote into, once its path is
# normalised ("<prefix>/../victim" is not under the prefix).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/scripts/install_dirs.cmake")

if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "nothing to uninstall: no ${MANIFEST} (install first)")
endif()
if(NOT EXISTS "${DIRECTORIES}")
    message(FATAL_ERROR "uninstall: no ${DIRECTORIES}, which says where the last install went; "
                        "install again, then uninstall")
endif()
file(STRINGS "${DIRECTORIES}" lines) # written encoded
set(into "")
set(created "")
foreach(line IN LISTS lines)
    if(line MATCHES "^(prefix|destdir|root)=(.*)$")
        veskrun_record_decode(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
        set(have_${CMAKE_MATCH_1} TRUE)
    elseif(line MATCHES "^(into|created)=(.*)$")
        list(APPEND ${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endif()
endforeach()
if(NOT have_prefix OR NOT have_destdir OR NOT have_root)
    message(FATAL_ERROR "uninstall: ${DIRECTORIES} does not say where the last install went or which "
                        "DESTDIR it had; install again, then uninstall")
endif()
if(NOT "$ENV{DESTDIR}" STREQUAL destdir)
    if(destdir STREQUAL "")
        set(how "without DESTDIR")
    else()
        set(how "with DESTDIR=${destdir}")
    endif()
    message(FATAL_ERROR "uninstall: the last install went to ${root}${prefix}, ${how}; "
                        "run the uninstall ${how}. Nothing was removed.")
endif()

# Each file, normalised, must lie in a directory the install wrote into.
veskrun_read_lines(listed "${MANIFEST}")
set(files "")
foreach(file IN LISTS listed)
    veskrun_record_decode(file "${file}")
    if(IS_ABSOLUTE "${file}")
        veskrun_absolute_path(normal "${file}")
        cmake_path(GET normal PARENT_PATH dir)
        veskrun_record_encode(dir "${dir}")
    endif()
    if(NOT IS_ABSOLUTE "${file}" OR NOT dir IN_LIST into)
        message(FATAL_ERROR "uninstall: ${MANIFEST} lists ${file}, outside the directories the last "
                            "install under ${prefix} wrote into; it is not that install's. Nothing was removed.")
    endif()
    veskrun_record_encode(normal "${normal}")
    list(APPEND files "${normal}")
endforeach()
foreach(file IN LISTS files)
    veskrun_record_decode(file "${file}")
    set(file "${root}${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
endforeach()
# Deepest first: a longer path cannot be an ancestor of a shorter one.
set(by_depth "")
foreach(dir IN LISTS created)
    string(LENGTH "${dir}" length)
    math(EXPR key "100000 + ${length}")
    list(APPEND by_depth "${key}|${dir}")
endforeach()
list(SORT by_depth ORDER DESCENDING)
foreach(entry IN LISTS by_depth)
    string(REGEX REPLACE "^[0-9]+\\|" "" dir "${entry}")
    veskrun_record_decode(dir "${dir}")
    # rmdir removes a directory only when it is empty.
    if(IS_DIRECTORY "${dir}")
        execute_process(COMMAND rmdir -- "${dir}" RESULT_VARIABLE kept ERROR_QUIET)
        if(NOT kept)
            message(STATUS "Removing: ${dir}/")
        endif()
    endif()
endforeach()
