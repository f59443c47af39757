# SPDX-License-Identifier: MIT
# `cmake --install <build>` installs the Veskrun of one processor level (VESKRUN_INSTALL_LEVEL)
# and what goes with it, in GNUInstallDirs' directories (each may be absolute):
#   bin/Veskrun
#   share/man/man1/Veskrun.1                       (cmake/manual.cmake)
#   libexec/veskrun/dry-run/bin/VESK               the stand-in launcher, a runtime home of its own
#   share/bash-completion/completions/Veskrun
#   share/zsh/vendor-completions/_Veskrun          under /usr, where Debian's zsh looks;
#   share/zsh/site-functions/_Veskrun              under any other prefix, which zsh's own fpath
#                                                  has for /usr/local
#   share/fish/vendor_completions.d/Veskrun.fish
#   CMAKE_INSTALL_DOCDIR: README.md, NEWS.md, LICENSE
# Each level's files are the install component named after the level (`--component x86-64-v3`),
# from which a package takes one level; the stand-in is the component "dry-run", the documents
# the component "doc", which the packages leave to their own tools. CMake lists what an install wrote in
# <build>/install_manifest.txt, from which the README's line uninstalls.

set(VESKRUN_INSTALL_LEVEL "" CACHE STRING "Processor level that `cmake --install` installs (empty: the first of VESKRUN_LEVELS)")
set(VESKRUN_INSTALLED_LEVEL "${VESKRUN_INSTALL_LEVEL}")
if(VESKRUN_INSTALLED_LEVEL STREQUAL "")
    set(VESKRUN_INSTALLED_LEVEL ${VESKRUN_FIRST_LEVEL})
elseif(NOT VESKRUN_INSTALLED_LEVEL IN_LIST VESKRUN_LEVELS)
    message(FATAL_ERROR "VESKRUN_INSTALL_LEVEL must be one of: ${VESKRUN_LEVELS}")
endif()

if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(zsh_dir ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions)
else()
    set(zsh_dir ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions)
endif()
foreach(level IN LISTS VESKRUN_LEVELS)
    set(component COMPONENT ${level})
    if(NOT level STREQUAL VESKRUN_INSTALLED_LEVEL)
        list(APPEND component EXCLUDE_FROM_ALL)
    endif()
    install(TARGETS Veskrun-${level} DESTINATION ${CMAKE_INSTALL_BINDIR} ${component})
    install(FILES ${VESKRUN_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 ${component})
    install(FILES completions/Veskrun.bash RENAME Veskrun
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions ${component})
    install(FILES completions/_Veskrun DESTINATION ${zsh_dir} ${component})
    install(FILES completions/Veskrun.fish DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d ${component})
endforeach()
install(FILES README.md NEWS.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
# The stand-in is the same file whatever the level: a component of its own, "dry-run", which
# every install takes and a package of its own ships.
install(TARGETS vesk-standin DESTINATION ${VESKRUN_DRY_RUN_HOME_DIR}/bin COMPONENT dry-run)
