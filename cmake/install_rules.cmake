# SPDX-License-Identifier: MIT
# `cmake --install <build>` installs the Veskrun of one processor level (VESKRUN_INSTALL_LEVEL)
# and what goes with it; `cmake --build <build> --target uninstall` takes the last plain install
# away again, files and the directories it created. Each level is an install component, which
# is how the packages (debian/rules) get one level each. The directories are
# GNUInstallDirs' and may be absolute (CMAKE_INSTALL_MANDIR=/srv/man), as may the prefix and
# DESTDIR be relative: the files go through install rules' DESTINATION, which takes each either
# way, and what the install scripts work out themselves (the zsh directory, which depends on the
# prefix installed to, the paths the manual page names, the install record) follows the same
# rule, in cmake/scripts/install_dirs.cmake.
#   <prefix>/bin/Veskrun
#   <prefix>/share/man/man1/Veskrun.1.gz
#   <prefix>/libexec/veskrun/dry-run/bin/VESK      the stand-in launcher, a runtime home of its own
#   <prefix>/share/doc/<package>/{NEWS.md,LICENSE}
#   <prefix>/share/bash-completion/completions/Veskrun
#   <prefix>/share/zsh/vendor-completions/_Veskrun under /usr, where Debian's zsh looks;
#   <prefix>/share/zsh/site-functions/_Veskrun under any other prefix, which zsh's own
#                                                 fpath has for /usr/local
#   <prefix>/share/fish/vendor_completions.d/Veskrun.fish

# Follows the first level while it is not set otherwise, as the level list follows its default.
veskrun_setting(VESKRUN_INSTALL_LEVEL ${VESKRUN_FIRST_LEVEL} "Processor level that `cmake --install` installs")
set_property(CACHE VESKRUN_INSTALL_LEVEL PROPERTY STRINGS ${VESKRUN_LEVELS})
if(NOT VESKRUN_INSTALL_LEVEL IN_LIST VESKRUN_LEVELS)
    message(FATAL_ERROR "VESKRUN_INSTALL_LEVEL must be one of: ${VESKRUN_LEVELS}")
endif()

set(bash_completion_dir ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
set(fish_completion_dir ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)

# What the install scripts (cmake/scripts/) need of the build, read by each level's component.
set(VESKRUN_INSTALL_SETTINGS ${PROJECT_BINARY_DIR}/install-settings.cmake)
file(WRITE ${VESKRUN_INSTALL_SETTINGS} "
set(VESKRUN_INSTALL_DATAROOTDIR [==[${CMAKE_INSTALL_DATAROOTDIR}]==])
set(VESKRUN_INSTALL_DIRS [==[${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${VESKRUN_DRY_RUN_HOME_DIR}/bin;${bash_completion_dir};${fish_completion_dir}]==])
set(VESKRUN_MANUAL_SETTINGS [==[${VESKRUN_MANUAL_SETTINGS}]==])
set(VESKRUN_MANUAL_STAGING [==[${VESKRUN_MANUAL_STAGING}]==])
")

foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_level_package(${level} package)
    if(level STREQUAL VESKRUN_INSTALL_LEVEL)
        set(exclude "")
    else()
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})

    # The install record goes beside the install manifest, which CMake writes into the
    # directory of the install script it runs.
    install(CODE "include([==[${VESKRUN_INSTALL_SETTINGS}]==])
                  set(veskrun_doc_dir [==[${doc_dir}]==])
                  set(veskrun_install_record \"\${CMAKE_CURRENT_LIST_DIR}/install_directories.txt\")"
            SCRIPT ${PROJECT_SOURCE_DIR}/cmake/scripts/prepare_install.cmake
            COMPONENT ${level} ${exclude})
    install(TARGETS Veskrun-${level} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${level} ${exclude})
    install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/scripts/install_manual.cmake COMPONENT ${level} ${exclude})
    install(FILES ${VESKRUN_MANUAL_STAGING}/Veskrun.1.gz
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${level} ${exclude})
    # The documents (NEWS.md, LICENSE) in a plain install; a package's tools install its own.
    install(FILES ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/LICENSE
            DESTINATION ${doc_dir} COMPONENT doc ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/Veskrun.bash RENAME Veskrun
            DESTINATION ${bash_completion_dir} COMPONENT ${level} ${exclude})
    install(CODE "file(INSTALL [==[${PROJECT_SOURCE_DIR}/completions/_Veskrun]==]
                       DESTINATION \"\${veskrun_zsh_dir}\")"
            COMPONENT ${level} ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/Veskrun.fish
            DESTINATION ${fish_completion_dir} COMPONENT ${level} ${exclude})
endforeach()

# The stand-in is the same file whatever the level: a component of its own, "dry-run", which
# every install takes and a package of its own ships.
install(TARGETS vesk-standin RUNTIME DESTINATION ${VESKRUN_DRY_RUN_HOME_DIR}/bin COMPONENT dry-run)

# The uninstall target: every file in the last plain install's manifest, then every directory
# that install created and that is now empty, deepest first.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -DDIRECTORIES=${PROJECT_BINARY_DIR}/install_directories.txt -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
    VERBATIM)
