# SPDX-License-Identifier: MIT
# The Debian packages: one per processor level. cpack makes the .debs from the install rules'
# components (cmake/install_rules.cmake), with -dbgsym packages (.ddeb) that hold the debug
# symbols. The RPMs are the committed veskrun.spec's (`rpmbuild -ta`).

set(VESKRUN_PACKAGES "")
foreach(level IN LISTS VESKRUN_LEVELS)
    veskrun_level_package(${level} package)
    list(APPEND VESKRUN_PACKAGES ${package})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veskrun)
set(CPACK_PACKAGE_VERSION ${VESKRUN_VERSION})
set(CPACK_PACKAGE_VENDOR "The Veskrun authors")
set(CPACK_PACKAGE_CONTACT ${VESKRUN_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The packages land in the build tree, wherever cpack is started (cpack -B chooses another place).
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES OFF) # the debug-symbol packages take the debug information off
set(CPACK_COMPONENTS_ALL ${VESKRUN_LEVELS})
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_THREADS 1) # reproducible archives

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VESKRUN_CONTACT})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VESKRUN_HOMEPAGE})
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
# Before packing: the licence in the copyright file alone (packaging/debian_docs.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/debian_docs.cmake)
# After packing: the -dbgsym packages mended (packaging/fix_dbgsym.cmake).
set(VESKRUN_PACKAGING_SETTINGS ${PROJECT_BINARY_DIR}/packaging/packaging-settings.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/fix_dbgsym.cmake)
set(CPACK_VESKRUN_PACKAGING_SETTINGS ${VESKRUN_PACKAGING_SETTINGS})
# The source tarball is tools/dist.sh's, not CPack's: without its
# configuration file where the build tool looks for it, there is no package_source target.
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/CPackSourceConfig-unused.cmake)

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
    if(others)
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_CONFLICTS ${conflicts})
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_REPLACES ${conflicts})
    endif()
    if(NOT package STREQUAL "veskrun")
        # Versioned, so that a dependency on "veskrun (>= <version>)" takes it.
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_PROVIDES "veskrun (= ${VESKRUN_VERSION})")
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
    endif()
endforeach()

# What the package step's scripts read of this build.
file(WRITE ${VESKRUN_PACKAGING_SETTINGS} "
set(VESKRUN_PACKAGES [==[${VESKRUN_PACKAGES}]==])
set(VESKRUN_LEVELS [==[${VESKRUN_LEVELS}]==])
set(VESKRUN_DBGSYM_COPYRIGHT_DIR [==[${PROJECT_BINARY_DIR}/doc]==])
")
include(CPack)
