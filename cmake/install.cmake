# SPDX-License-Identifier: MIT
# Installation, and the Debian and RPM packages made from the same rules.
#
# `cmake --install <build>` installs the Veskrun of one processor level (VESKRUN_INSTALL_LEVEL)
# and what goes with it:
#   <prefix>/bin/Veskrun
#   <prefix>/share/man/man1/Veskrun.1.gz
#   <prefix>/libexec/veskrun/dry-run/bin/VESK       the stand-in launcher, a runtime home of its own
#   <prefix>/share/doc/<package>/{copyright,changelog.gz,NEWS.md}
#   <prefix>/share/bash-completion/completions/Veskrun, zsh and fish completion
# `cpack` makes one package per processor level, of each kind (DEB, RPM), with the debug
# symbols in packages of their own: each level is an install component, and the levels not
# chosen are left out of a plain install.

include(GNUInstallDirs)

set(VESKRUN_INSTALL_LEVEL ${VESKRUN_FIRST_LEVEL} CACHE STRING "Processor level that `cmake --install` installs")
set_property(CACHE VESKRUN_INSTALL_LEVEL PROPERTY STRINGS ${VESKRUN_LEVELS})
if(NOT VESKRUN_INSTALL_LEVEL IN_LIST VESKRUN_LEVELS)
    message(FATAL_ERROR "VESKRUN_INSTALL_LEVEL must be one of: ${VESKRUN_LEVELS}")
endif()

set(VESKRUN_VERSION "${VERSION_MAJOR}.${VERSION_MINOR}")
set(VESKRUN_CONTACT "Veskrun maintainers <maintainers@veskrun.invalid>")
set(VESKRUN_DRY_RUN_HOME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/veskrun/dry-run)

# The release date in the forms the manual page and the changelogs want.
math(EXPR month_index "${RELEASE_MONTH} - 1")
set(months January February March April May June July August September October November December)
list(GET months ${month_index} month)
string(SUBSTRING ${month} 0 3 mon)
math(EXPR day "${RELEASE_DAY}")
# Zeller's congruence, 0 = Saturday.
math(EXPR zm "${RELEASE_MONTH}")
math(EXPR zy "${RELEASE_YEAR}")
if(zm LESS 3)
    math(EXPR zm "${zm} + 12")
    math(EXPR zy "${zy} - 1")
endif()
math(EXPR weekday "(${day} + (13 * (${zm} + 1)) / 5 + ${zy} % 100 + (${zy} % 100) / 4 + (${zy} / 100) / 4 + 5 * (${zy} / 100)) % 7")
set(weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET weekdays ${weekday} wday)
set(VESKRUN_MANUAL_DATE "${month} ${day}, ${RELEASE_YEAR}")
set(VESKRUN_RELEASE_RFC2822 "${wday}, ${RELEASE_DAY} ${mon} ${RELEASE_YEAR} 00:00:00 +0000")
set(VESKRUN_RELEASE_RPM "${wday} ${mon} ${RELEASE_DAY} ${RELEASE_YEAR}")

# The manual page names the build's default home and the dry-run home under the prefix it is
# installed to, so it is written when installing (a package installs to /usr whatever the build's
# own prefix), and once when configuring, for the build's prefix, to be read and linted there.
set(VESKRUN_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/Veskrun.1)
set(manual_settings ${PROJECT_BINARY_DIR}/doc/manual-settings.cmake)
file(WRITE ${manual_settings} "
set(DEFAULT_HOME [==[${DEFAULT_HOME}]==])
set(VESKRUN_VERSION [==[${VESKRUN_VERSION}]==])
set(VESKRUN_MANUAL_DATE [==[${VESKRUN_MANUAL_DATE}]==])
")
include(${PROJECT_SOURCE_DIR}/cmake/manual.cmake)
veskrun_write_manual(${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in ${VESKRUN_MANUAL_PAGE} ${CMAKE_INSTALL_PREFIX}
                     ${CMAKE_INSTALL_BINDIR} ${VESKRUN_DRY_RUN_HOME_DIR})

# Package names: the first level's is plain veskrun, the others' name their level.
function(veskrun_package_name level out_var)
    if(level STREQUAL VESKRUN_FIRST_LEVEL)
        set(${out_var} veskrun PARENT_SCOPE)
    else()
        set(${out_var} veskrun-${level} PARENT_SCOPE)
    endif()
endfunction()

set(VESKRUN_PACKAGES "")
foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_package_name(${level} package)
    list(APPEND VESKRUN_PACKAGES ${package})
    if(level STREQUAL VESKRUN_INSTALL_LEVEL)
        set(exclude "")
    else()
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    set(docs ${PROJECT_BINARY_DIR}/doc/${package})
    set(VESKRUN_PACKAGE ${package})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${docs}/copyright @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${docs}/changelog @ONLY)
    execute_process(COMMAND gzip -9n -f ${docs}/changelog)

    install(TARGETS Veskrun-${level} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${level} ${exclude})
    install(TARGETS vesk-standin RUNTIME DESTINATION ${VESKRUN_DRY_RUN_HOME_DIR}/bin COMPONENT ${level} ${exclude})
    install(CODE "
        include([==[${manual_settings}]==])
        include([==[${PROJECT_SOURCE_DIR}/cmake/manual.cmake]==])
        veskrun_install_manual([==[${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in]==] [==[${PROJECT_BINARY_DIR}/doc/install]==]
                               [==[${CMAKE_INSTALL_BINDIR}]==] [==[${VESKRUN_DRY_RUN_HOME_DIR}]==]
                               [==[${CMAKE_INSTALL_MANDIR}/man1]==])"
        COMPONENT ${level} ${exclude})
    install(FILES ${docs}/copyright ${docs}/changelog.gz ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/LICENSE
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${level} ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/Veskrun.bash RENAME Veskrun
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT ${level} ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/_Veskrun
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/zsh/vendor-completions COMPONENT ${level} ${exclude})
    install(FILES ${PROJECT_SOURCE_DIR}/completions/Veskrun.fish
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d COMPONENT ${level} ${exclude})
endforeach()

# Packages. The debug symbols need the build's debug information: the release build carries it
# and the packages strip it off into -dbgsym (.ddeb) and -debuginfo packages.
set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGE_NAME veskrun)
set(CPACK_PACKAGE_VERSION ${VESKRUN_VERSION})
set(CPACK_PACKAGE_VENDOR "The Veskrun authors")
set(CPACK_PACKAGE_CONTACT ${VESKRUN_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES OFF) # the debug-symbol packages take the debug information off
set(CPACK_COMPONENTS_ALL ${VESKRUN_LEVELS})
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_THREADS 1) # reproducible archives

# The packages' architectures, from the target's processor.
set(deb_architectures x86_64=amd64 aarch64=arm64 armv7l=armhf i686=i386 ppc64le=ppc64el riscv64=riscv64 s390x=s390x)
set(VESKRUN_DEB_ARCHITECTURE ${VESKRUN_TARGET_PROCESSOR})
foreach(pair IN LISTS deb_architectures)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 processor)
    if(processor STREQUAL VESKRUN_TARGET_PROCESSOR)
        list(GET pair 1 VESKRUN_DEB_ARCHITECTURE)
    endif()
endforeach()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VESKRUN_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VESKRUN_DEB_ARCHITECTURE})
if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps looks the target's libraries up among this host's installed packages,
    # which a cross toolchain does not provide as the target's libc6.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/fix_dbgsym.cmake)

set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_GROUP "Development/Languages")
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${VESKRUN_TARGET_PROCESSOR})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_COMPONENT_INSTALL ON)
# No -debuginfo RPMs: CPack makes them by rewriting the source paths in the debug information
# with debugedit, and the build maps those paths away for reproducibility. The RPMs are
# stripped (packaging/cpack_generator.cmake), as the .debs are.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_generator.cmake)
# Reproducible RPMs: the build time and file times from SOURCE_DATE_EPOCH, no build host name.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${VESKRUN_CONTACT}
%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost veskrun.invalid")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/bash-completion /usr/share/bash-completion/completions
    /usr/share/zsh /usr/share/zsh/vendor-completions /usr/share/fish /usr/share/fish/vendor_completions.d)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/doc/changelog.rpm)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.rpm.in ${CPACK_RPM_CHANGELOG_FILE} @ONLY)

# The first line is the synopsis; CPack indents the rest and marks empty lines as paragraph breaks.
set(summary "run VESK scripts and expressions from the command line and #! lines")
set(description "Veskrun is the command-line front-end of the VESK language runtime. It turns
its command line (options, a script file or -e expressions, and the script's
arguments) into the command line of the runtime's launcher, sets the package
list and architecture the runtime starts with, and replaces itself with the
launcher. It splits a combined first argument into words, so one #! line can
carry several options.

It includes a stand-in launcher under /usr/libexec/veskrun/dry-run that shows
what the runtime would be handed.")
set(conflicts_all ${VESKRUN_PACKAGES})
foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_package_name(${level} package)
    string(TOUPPER ${level} LEVEL)
    set(others ${conflicts_all})
    list(REMOVE_ITEM others ${package})
    string(JOIN ", " conflicts ${others})
    if(VESKRUN_X86_64)
        set(level_text "This package is built for the ${level} processor level.")
    else()
        set(level_text "This package is built for the ${VESKRUN_TARGET_PROCESSOR} toolchain's default target.")
    endif()

    set(CPACK_DEBIAN_${LEVEL}_PACKAGE_NAME ${package})
    set(CPACK_DEBIAN_${LEVEL}_DESCRIPTION "${summary}\n${description}\n\n${level_text}")
    set(CPACK_RPM_${LEVEL}_PACKAGE_NAME ${package})
    set(CPACK_RPM_${LEVEL}_PACKAGE_SUMMARY "Run VESK scripts and expressions from the command line and #! lines")
    set(CPACK_RPM_${LEVEL}_PACKAGE_DESCRIPTION "${description}\n\n${level_text}")
    set(CPACK_RPM_${LEVEL}_FILE_NAME RPM-DEFAULT)
    if(others)
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_CONFLICTS ${conflicts})
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_REPLACES ${conflicts})
        set(CPACK_RPM_${LEVEL}_PACKAGE_CONFLICTS ${conflicts})
    endif()
    if(NOT package STREQUAL "veskrun")
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_PROVIDES veskrun)
    endif()

    # A package for a level above the baseline refuses a processor that lacks it.
    veskrun_level_above_baseline(${level} above)
    if(above)
        set(VESKRUN_PACKAGE ${package})
        set(VESKRUN_LEVEL ${level})
        set(VESKRUN_CPU_FLAGS "cx16 lahf_lm popcnt pni ssse3 sse4_1 sse4_2")
        if(level STREQUAL "x86-64-v3")
            string(APPEND VESKRUN_CPU_FLAGS " avx avx2 bmi1 bmi2 f16c fma abm movbe xsave")
        endif()
        set(preinst ${PROJECT_BINARY_DIR}/packaging/${package}/preinst)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/preinst.in ${preinst} @ONLY
                       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                        WORLD_READ WORLD_EXECUTE)
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_CONTROL_EXTRA ${preinst})
        set(CPACK_RPM_${LEVEL}_PRE_INSTALL_SCRIPT_FILE ${preinst})
    endif()
endforeach()
include(CPack)
