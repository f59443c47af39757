# SPDX-License-Identifier: MIT
# The Debian and RPM packages: one of each per processor level, made by cpack from the install
# rules' components (cmake/install_rules.cmake). The .debs come with -dbgsym packages (.ddeb)
# that hold the debug symbols; the RPMs come without debug packages, stripped (see below).

set(VESKRUN_PACKAGES "")
foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_level_package(${level} package)
    list(APPEND VESKRUN_PACKAGES ${package})
endforeach()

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

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VESKRUN_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${VESKRUN_DEB_ARCH}) # cmake/architectures.cmake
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
# Mends what CPack leaves wrong in the -dbgsym packages, and makes the levels' -dbgsym packages
# replace each other as their main packages do.
set(VESKRUN_DBGSYM_SETTINGS ${PROJECT_BINARY_DIR}/packaging/dbgsym-settings.cmake)
file(WRITE ${VESKRUN_DBGSYM_SETTINGS} "
set(VESKRUN_PACKAGES [==[${VESKRUN_PACKAGES}]==])
set(VESKRUN_DBGSYM_COPYRIGHT_DIR [==[${PROJECT_BINARY_DIR}/doc]==])
")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/fix_dbgsym.cmake)
set(CPACK_VESKRUN_DBGSYM_SETTINGS ${VESKRUN_DBGSYM_SETTINGS})

set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_GROUP "Development/Languages")
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${VESKRUN_RPM_ARCH})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_COMPONENT_INSTALL ON)
# No debuginfo RPMs: CPack makes them by rewriting the source paths in the debug information
# with debugedit, and the build maps those paths away for reproducibility. The RPMs are
# stripped instead (packaging/cpack_generator.cmake); their debug symbols are not packaged.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_generator.cmake)
# Reproducible RPMs: the build time and file times from SOURCE_DATE_EPOCH, no build host name.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${VESKRUN_CONTACT}
%define _build_id_links none
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost veskrun.invalid")
# A package owns only the directories it creates; these belong to the system or to the shells.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/libexec /usr/share/man /usr/share/man/man1 /usr/share/bash-completion
    /usr/share/bash-completion/completions /usr/share/zsh /usr/share/zsh/vendor-completions /usr/share/fish
    /usr/share/fish/vendor_completions.d)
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
foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_level_package(${level} package)
    string(TOUPPER ${level} LEVEL)
    set(others ${VESKRUN_PACKAGES})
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
        set(CPACK_RPM_${LEVEL}_PACKAGE_PROVIDES veskrun)
    endif()

    # A package for a level above the baseline refuses a processor that lacks it.
    veskrun_level_above_baseline(${level} above)
    if(above)
        set(VESKRUN_PACKAGE ${package})
        set(VESKRUN_LEVEL ${level})
        veskrun_level_features(${level} features)
        string(JOIN " " VESKRUN_CPU_FLAGS ${features})
        set(preinst ${PROJECT_BINARY_DIR}/packaging/${package}/preinst)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/preinst.in ${preinst} @ONLY
                       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                        WORLD_READ WORLD_EXECUTE)
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_CONTROL_EXTRA ${preinst})
        set(CPACK_RPM_${LEVEL}_PRE_INSTALL_SCRIPT_FILE ${preinst})
    endif()
endforeach()
include(CPack)
