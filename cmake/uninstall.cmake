# SPDX-License-Identifier: MIT
# cmake -DMANIFEST=<install_manifest.txt> -DDIRECTORIES=<install_directories.txt> -P uninstall.cmake
# Removes every file the manifest lists (under $DESTDIR, as the install did), then every listed
# directory that is empty by then (DIRECTORIES holds whole paths, DESTDIR included; its first
# line is the root installed to, not a directory to remove).
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "nothing to uninstall: no ${MANIFEST} (install first)")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(file IN LISTS files)
    set(file "$ENV{DESTDIR}${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
        message(STATUS "Removing: ${file}")
        file(REMOVE "${file}")
    endif()
endforeach()
if(EXISTS "${DIRECTORIES}")
    file(STRINGS "${DIRECTORIES}" dirs)
    list(POP_FRONT dirs root)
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
endif()
