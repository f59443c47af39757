# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=<install_manifest.txt> -DDIRECTORIES=<install_directories.txt> -P uninstall.cmake
# Removes every file the manifest lists, then every listed directory that is empty by then.
# DIRECTORIES records where the last plain install went: its root (DESTDIR and prefix), then
# "DESTDIR=" and the DESTDIR it was run with, then the directories it created, whole paths. The
# manifest lists paths without DESTDIR. Only what that install wrote is removed: run with
# another DESTDIR (or none, after a staged install), the uninstall refuses and removes nothing,
# since the same paths under another root are another install's files (a distribution's
# /usr/bin/Veskrun, say).
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "nothing to uninstall: no ${MANIFEST} (install first)")
endif()
if(NOT EXISTS "${DIRECTORIES}")
    message(FATAL_ERROR "uninstall: no ${DIRECTORIES}, which says where the last install went; "
                        "install again, then uninstall")
endif()
file(STRINGS "${DIRECTORIES}" dirs)
list(POP_FRONT dirs root destdir_line)
if(NOT destdir_line MATCHES "^DESTDIR=(.*)$")
    message(FATAL_ERROR "uninstall: ${DIRECTORIES} does not say which DESTDIR the last install had; "
                        "install again, then uninstall")
endif()
set(destdir "${CMAKE_MATCH_1}")
if(NOT "$ENV{DESTDIR}" STREQUAL destdir)
    if(destdir STREQUAL "")
        set(how "without DESTDIR")
    else()
        set(how "with DESTDIR=${destdir}")
    endif()
    message(FATAL_ERROR "uninstall: the last install went to ${root}, ${how}; "
                        "run the uninstall ${how}. Nothing was removed.")
endif()
# The prefix the manifest's paths begin with: the root without DESTDIR.
string(LENGTH "${destdir}" destdir_length)
string(SUBSTRING "${root}" ${destdir_length} -1 prefix)
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
    string(FIND "${file}" "${prefix}/" at)
    if(NOT at EQUAL 0)
        message(FATAL_ERROR "uninstall: ${MANIFEST} lists ${file}, outside the install's prefix ${prefix}; "
                            "it is not the last install's. Nothing was removed.")
    endif()
endforeach()
foreach(file IN LISTS files)
    set(file "${destdir}${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
endforeach()
# Deepest first: a longer path cannot be an ancestor of a shorter one.
set(by_depth "")
foreach(dir IN LISTS dirs)
    string(LENGTH "${dir}" length)
    math(EXPR key "100000 + ${length}")
    list(APPEND by_depth "${key}|${dir}")
endforeach()
list(SORT by_depth ORDER DESCENDING)
foreach(entry IN LISTS by_depth)
    string(REGEX REPLACE "^[0-9]+\\|" "" dir "${entry}")
    # rmdir removes a directory only when it is empty.
    if(IS_DIRECTORY "${dir}")
        execute_process(COMMAND rmdir -- "${dir}" RESULT_VARIABLE kept ERROR_QUIET)
        if(NOT kept)
            message(STATUS "Removing: ${dir}/")
        endif()
    endif()
endforeach()
