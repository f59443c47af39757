# SPDX-License-Identifier: MIT
# `cmake --install <build>` installs the Veskrun of one processor level (VESKRUN_INSTALL_LEVEL)
# and what goes with it; `cmake --build <build> --target uninstall` takes the last plain install
# away again, files and the directories it created. Each level is an install component, which
# is how the packages (cmake/packages.cmake) get one level each.
#   <prefix>/bin/Veskrun
#   <prefix>/share/man/man1/Veskrun.1.gz
#   <prefix>/libexec/veskrun/dry-run/bin/VESK      the stand-in launcher, a runtime home of its own
#   <prefix>/share/doc/<package>/{copyright,changelog.gz,NEWS.md,LICENSE}
#   <prefix>/share/bash-completion/completions/Veskrun
#   <prefix>/share/zsh/vendor-completions/_Veskrun under /usr, where Debian's zsh looks;
#   <prefix>/share/zsh/site-functions/_Veskrun under any other prefix, which zsh's own
#                                                 fpath has for /usr/local
#   <prefix>/share/fish/vendor_completions.d/Veskrun.fish

set(VESKRUN_INSTALL_LEVEL ${VESKRUN_FIRST_LEVEL} CACHE STRING "Processor level that `cmake --install` installs")
set_property(CACHE VESKRUN_INSTALL_LEVEL PROPERTY STRINGS ${VESKRUN_LEVELS})
if(NOT VESKRUN_INSTALL_LEVEL IN_LIST VESKRUN_LEVELS)
    message(FATAL_ERROR "VESKRUN_INSTALL_LEVEL must be one of: ${VESKRUN_LEVELS}")
endif()

set(VESKRUN_CONTACT "Veskrun maintainers <maintainers@veskrun.invalid>")
set(bash_completion_dir ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
set(fish_completion_dir ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d)
set(VESKRUN_INSTALL_DIRECTORIES_FILE ${PROJECT_BINARY_DIR}/install_directories.txt)

# Run first at install time: settles the zsh directory for the prefix, and, for a plain
# install, records where it installs to and which directories of the install do not exist yet,
# for the uninstall target: the root (DESTDIR and prefix), "DESTDIR=" and its value, then the
# directories. The record is kept across installs to the same place, so that a second install
# does not forget what the first created.
set(prepare_code "
if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(veskrun_zsh_dir [==[${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions]==])
else()
    set(veskrun_zsh_dir [==[${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions]==])
endif()
if(NOT CMAKE_INSTALL_COMPONENT)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    set(record [==[${VESKRUN_INSTALL_DIRECTORIES_FILE}]==])
    set(created \"\")
    if(EXISTS \"\${record}\")
        file(STRINGS \"\${record}\" lines)
        list(POP_FRONT lines recorded_root recorded_destdir)
        if(recorded_root STREQUAL root AND recorded_destdir STREQUAL \"DESTDIR=\$ENV{DESTDIR}\")
            set(created \${lines})
        endif()
    endif()
    foreach(dir [==[${CMAKE_INSTALL_BINDIR}]==] [==[${CMAKE_INSTALL_MANDIR}/man1]==]
                [==[${VESKRUN_DRY_RUN_HOME_DIR}/bin]==] \"@doc_dir@\"
                [==[${bash_completion_dir}]==] \"\${veskrun_zsh_dir}\" [==[${fish_completion_dir}]==])
        set(path \"\${root}/\${dir}\")
        while(NOT EXISTS \"\${path}\")
            list(APPEND created \"\${path}\")
            get_filename_component(path \"\${path}\" DIRECTORY)
        endwhile()
    endforeach()
    list(REMOVE_DUPLICATES created)
    string(REPLACE \";\" \"\\n\" lines \"\${root};DESTDIR=\$ENV{DESTDIR};\${created}\")
    file(WRITE \"\${record}\" \"\${lines}\\n\")
endif()
")

foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_level_package(${level} package)
    if(level STREQUAL VESKRUN_INSTALL_LEVEL)
        set(exclude "")
    else()
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
    set(docs ${PROJECT_BINARY_DIR}/doc/${package})
    set(VESKRUN_PACKAGE ${package})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${docs}/copyright @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${docs}/changelog @ONLY)
    execute_process(COMMAND gzip -9n -f ${docs}/changelog)

    string(CONFIGURE "${prepare_code}" code @ONLY)
    install(CODE "${code}" COMPONENT ${level} ${exclude})
    install(TARGETS Veskrun-${level} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${level} ${exclude})
    install(TARGETS vesk-standin RUNTIME DESTINATION ${VESKRUN_DRY_RUN_HOME_DIR}/bin COMPONENT ${level} ${exclude})
    install(CODE "${VESKRUN_MANUAL_INSTALL_CODE}" COMPONENT ${level} ${exclude})
    install(FILES ${docs}/copyright ${docs}/changelog.gz ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/LICENSE
            DESTINATION ${doc_dir} COMPONENT ${level} ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/Veskrun.bash RENAME Veskrun
            DESTINATION ${bash_completion_dir} COMPONENT ${level} ${exclude})
    install(CODE "file(INSTALL [==[${PROJECT_SOURCE_DIR}/completions/_Veskrun]==]
                       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${veskrun_zsh_dir}\")"
            COMPONENT ${level} ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/Veskrun.fish
            DESTINATION ${fish_completion_dir} COMPONENT ${level} ${exclude})
endforeach()

# The uninstall target: every file in the last plain install's manifest, then every directory
# that install created and that is now empty, deepest first.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
            -DDIRECTORIES=${VESKRUN_INSTALL_DIRECTORIES_FILE} -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
    VERBATIM)
