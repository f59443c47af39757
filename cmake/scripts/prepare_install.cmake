# SPDX-License-Identifier: MIT
# Run first when a level's component is installed (cmake/install_rules.cmake): settles the zsh
# directory for the prefix, and, for a plain install, records where it installs to and which
# directories of the install do not exist yet, for the uninstall target.
# The record (veskrun_install_record: install_directories.txt beside the install_manifest.txt
# that CMake writes for the same install) holds, one a line and encoded (install_dirs.cmake):
#   prefix=<the prefix, absolute>       destdir=<DESTDIR as given>   root=<DESTDIR, absolute>
#   into=<each directory the install writes files into, absolute, without DESTDIR>
#   created=<each directory this install or an earlier one to the same place created, whole path>
# It is kept across installs to the same place, so that a second install does not forget what
# the first created.
# Needs the build's install settings included (VESKRUN_INSTALL_DIRS, VESKRUN_INSTALL_DATAROOTDIR),
# veskrun_doc_dir, the level's package documentation directory, and veskrun_install_record.
# Sets veskrun_zsh_dir (absolute, without DESTDIR) for the rules that follow.
cmake_policy(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/install_dirs.cmake")

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(zsh_dir "${VESKRUN_INSTALL_DATAROOTDIR}/zsh/vendor-completions")
else()
    set(zsh_dir "${VESKRUN_INSTALL_DATAROOTDIR}/zsh/site-functions")
endif()
veskrun_install_full_dir(veskrun_zsh_dir "${zsh_dir}" "${CMAKE_INSTALL_PREFIX}")

if(NOT CMAKE_INSTALL_COMPONENT)
    veskrun_absolute_path(prefix "${CMAKE_INSTALL_PREFIX}")
    set(destdir "$ENV{DESTDIR}")
    set(root "")
    if(NOT destdir STREQUAL "")
        veskrun_absolute_path(root "${destdir}")
        if(root STREQUAL "/")
            set(root "")
        endif()
    endif()
    foreach(value prefix destdir root)
        veskrun_record_encode(${value}_line "${${value}}")
        set(${value}_line "${value}=${${value}_line}")
    endforeach()

    set(into "")
    foreach(dir IN LISTS VESKRUN_INSTALL_DIRS ITEMS "${veskrun_doc_dir}" "${zsh_dir}")
        veskrun_install_full_dir(full "${dir}" "${CMAKE_INSTALL_PREFIX}")
        veskrun_record_encode(full "${full}")
        list(APPEND into "${full}")
    endforeach()

    # What an earlier install to the same place created stays recorded.
    set(created "")
    if(EXISTS "${veskrun_install_record}")
        file(STRINGS "${veskrun_install_record}" lines)
        if(prefix_line IN_LIST lines AND destdir_line IN_LIST lines AND root_line IN_LIST lines)
            foreach(line IN LISTS lines)
                if(line MATCHES "^created=(.*)$")
                    list(APPEND created "${CMAKE_MATCH_1}")
                endif()
            endforeach()
        endif()
    endif()
    # Each directory to be written into, and each of its parents, up to the first that exists.
    foreach(dir IN LISTS into)
        veskrun_record_decode(path "${dir}")
        set(path "${root}${path}")
        while(NOT EXISTS "${path}")
            veskrun_record_encode(encoded "${path}")
            list(APPEND created "${encoded}")
            cmake_path(GET path PARENT_PATH parent)
            if(parent STREQUAL path)
                break()
            endif()
            set(path "${parent}")
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES into)
    list(REMOVE_DUPLICATES created)
    list(TRANSFORM into PREPEND "into=")
    list(TRANSFORM created PREPEND "created=")
    string(REPLACE ";" "\n" lines "${prefix_line};${destdir_line};${root_line};${into};${created}")
    file(WRITE "${veskrun_install_record}" "${lines}\n")
endif()
