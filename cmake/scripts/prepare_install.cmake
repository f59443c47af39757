# SPDX-License-Identifier: MIT
# Run first when a level's component is installed (cmake/install_rules.cmake): settles the zsh
# directory for the prefix, and, for a plain install, records where it installs to and which
# directories of the install do not exist yet, for the uninstall target: the root (DESTDIR and
# prefix), "DESTDIR=" and its value, then the directories. The record is kept across installs to
# the same place, so that a second install does not forget what the first created.
# Needs the build's install settings included (VESKRUN_INSTALL_DIRS, VESKRUN_INSTALL_RECORD,
# VESKRUN_INSTALL_DATAROOTDIR) and veskrun_doc_dir, the level's package documentation directory.
# Sets veskrun_zsh_dir for the rules that follow.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(veskrun_zsh_dir "${VESKRUN_INSTALL_DATAROOTDIR}/zsh/vendor-completions")
else()
    set(veskrun_zsh_dir "${VESKRUN_INSTALL_DATAROOTDIR}/zsh/site-functions")
endif()
if(NOT CMAKE_INSTALL_COMPONENT)
    set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(created "")
    if(EXISTS "${VESKRUN_INSTALL_RECORD}")
        file(STRINGS "${VESKRUN_INSTALL_RECORD}" lines)
        list(POP_FRONT lines recorded_root recorded_destdir)
        if(recorded_root STREQUAL root AND recorded_destdir STREQUAL "DESTDIR=$ENV{DESTDIR}")
            set(created ${lines})
        endif()
    endif()
    foreach(dir IN LISTS VESKRUN_INSTALL_DIRS ITEMS "${veskrun_doc_dir}" "${veskrun_zsh_dir}")
        set(path "${root}/${dir}")
        while(NOT EXISTS "${path}")
            list(APPEND created "${path}")
            get_filename_component(path "${path}" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES created)
    string(REPLACE ";" "\n" lines "${root};DESTDIR=$ENV{DESTDIR};${created}")
    file(WRITE "${VESKRUN_INSTALL_RECORD}" "${lines}\n")
endif()
