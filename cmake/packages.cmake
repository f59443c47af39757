# SPDX-License-Identifier: MIT
# The Debian and RPM packages: one of each per processor level. cpack makes the .debs from the
# install rules' components (cmake/install_rules.cmake), with -dbgsym packages (.ddeb) that hold
# the debug symbols. The RPMs come from the recipe written here (packaging/rpm-recipe.in), the
# one the source tarball carries, which serves every level of the level table whatever this
# build chose: the package step makes the tarball and has rpmbuild build each of this build's
# levels' RPM and its -debuginfo from it, as a packager's `rpmbuild -ta` does, choosing the level
# and the plainly named one by defines.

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
# After packing: the -dbgsym packages mended (packaging/fix_dbgsym.cmake), then the RPMs made
# from the recipe (packaging/rpms_from_recipe.cmake).
set(VESKRUN_PACKAGING_SETTINGS ${PROJECT_BINARY_DIR}/packaging/packaging-settings.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/fix_dbgsym.cmake
                             ${PROJECT_SOURCE_DIR}/packaging/rpms_from_recipe.cmake)
set(CPACK_VESKRUN_PACKAGING_SETTINGS ${VESKRUN_PACKAGING_SETTINGS})
# The source tarball is the dist target's (CMakeLists.txt), not CPack's: without its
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

# The RPM recipe serves every level of the level table and every target, whatever this build
# chose: the x86-64 levels and their features are read here in a scope of their own, and the
# recipe picks the level, and the plainly named one, when rpmbuild runs. The default is the
# table's default list's first level. What varies with the build (its levels, its target, its
# toolchain) reaches rpmbuild as defines (packaging/rpms_from_recipe.cmake).
function(veskrun_recipe_levels)
    set(VESKRUN_KNOWN_LEVELS "")
    veskrun_x86_64_levels()
    string(JOIN " " text ${VESKRUN_KNOWN_LEVELS})
    list(GET default_levels 0 default)
    set(features "")
    foreach(level IN LISTS VESKRUN_KNOWN_LEVELS)
        veskrun_level_features(${level} level_features)
        if(level_features)
            string(MAKE_C_IDENTIFIER ${level} id)
            string(JOIN " " level_features ${level_features})
            string(APPEND features "%global veskrun_features_${id} ${level_features}\n")
        endif()
    endforeach()
    set(VESKRUN_RECIPE_LEVELS_TEXT "${text}" PARENT_SCOPE)
    set(VESKRUN_RECIPE_DEFAULT_LEVEL ${default} PARENT_SCOPE)
    set(VESKRUN_RECIPE_FEATURES "${features}" PARENT_SCOPE)
endfunction()
veskrun_recipe_levels()
# The install-time check as the %pre of a level above the baseline: the preinst with the
# recipe's names for the package, the level and its features.
set(VESKRUN_PACKAGE "%{veskrun_package}")
set(VESKRUN_LEVEL "%{veskrun_level}")
set(VESKRUN_CPU_FLAGS "%{veskrun_features}")
file(READ ${PROJECT_SOURCE_DIR}/packaging/preinst.in preinst)
string(REPLACE "%" "%%" preinst "${preinst}")
string(CONFIGURE "${preinst}" VESKRUN_RECIPE_PREINST @ONLY)
set(VESKRUN_DESCRIPTION "${description}")
set(settings "")
foreach(name DEFAULT_HOME VERSION_MAJOR VERSION_MINOR RELEASE_YEAR RELEASE_MONTH RELEASE_DAY BUILD_ARCH
             LEGACY_DEFAULT_PACKAGES VESKRUN_CONTACT VESKRUN_HOMEPAGE)
    string(REPLACE "'" "'\\''" value "${${name}}")
    list(APPEND settings "    '-D${name}=${value}'")
endforeach()
# The history the changelogs are written from, as the tarball holds it: relative to its tree.
file(RELATIVE_PATH news ${PROJECT_SOURCE_DIR} ${veskrun_news})
if(NOT news MATCHES "^\\.\\./")
    list(APPEND settings "    '-DVESKRUN_NEWS=${news}'")
endif()
list(JOIN settings " \\\n" VESKRUN_RPM_RECIPE_SETTINGS)
string(REPLACE "%" "%%" VESKRUN_RPM_RECIPE_SETTINGS "${VESKRUN_RPM_RECIPE_SETTINGS}")
string(REPLACE "%" "%%" VESKRUN_RPM_CHANGELOG "${VESKRUN_RPM_CHANGELOG}")
set(VESKRUN_RPM_RECIPE ${PROJECT_BINARY_DIR}/packaging/veskrun.spec)
configure_file(${PROJECT_SOURCE_DIR}/packaging/rpm-recipe.in ${VESKRUN_RPM_RECIPE} @ONLY)

# A cross build has rpmbuild build for its target with the same cross settings: its toolchain
# file (named inside the unpacked tarball when it is one of the project's), or else CMake's own
# cross variables as this build was given them.
set(rpm_target "")
set(rpm_cmake_options "")
if(CMAKE_CROSSCOMPILING)
    set(rpm_target ${VESKRUN_RPM_ARCH}) # cmake/architectures.cmake
    if(CMAKE_TOOLCHAIN_FILE)
        file(REAL_PATH ${CMAKE_TOOLCHAIN_FILE} toolchain BASE_DIRECTORY ${PROJECT_BINARY_DIR})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${toolchain})
        if(NOT relative MATCHES "^\\.\\./")
            set(toolchain "%{_builddir}/veskrun-${VESKRUN_VERSION}/${relative}")
        endif()
        set(rpm_cmake_options "'-DCMAKE_TOOLCHAIN_FILE=${toolchain}'")
    else()
        foreach(name CMAKE_SYSTEM_NAME CMAKE_SYSTEM_PROCESSOR CMAKE_SYSROOT CMAKE_C_COMPILER CMAKE_CXX_COMPILER
                     CMAKE_C_COMPILER_TARGET CMAKE_CXX_COMPILER_TARGET CMAKE_CROSSCOMPILING_EMULATOR
                     CMAKE_FIND_ROOT_PATH CMAKE_FIND_ROOT_PATH_MODE_PROGRAM CMAKE_FIND_ROOT_PATH_MODE_LIBRARY
                     CMAKE_FIND_ROOT_PATH_MODE_INCLUDE CMAKE_FIND_ROOT_PATH_MODE_PACKAGE)
            if(NOT "${${name}}" STREQUAL "")
                string(REPLACE "'" "'\\''" value "${${name}}")
                list(APPEND rpm_cmake_options "'-D${name}=${value}'")
            endif()
        endforeach()
        list(JOIN rpm_cmake_options " " rpm_cmake_options)
    endif()
endif()

# What the source tarball and the RPMs are made from (cmake/scripts/dist.cmake, the package step).
file(WRITE ${VESKRUN_PACKAGING_SETTINGS} "
set(VESKRUN_PACKAGES [==[${VESKRUN_PACKAGES}]==])
set(VESKRUN_LEVELS [==[${VESKRUN_LEVELS}]==])
set(VESKRUN_DBGSYM_COPYRIGHT_DIR [==[${PROJECT_BINARY_DIR}/doc]==])
set(VESKRUN_SOURCE_DIR [==[${PROJECT_SOURCE_DIR}]==])
set(VESKRUN_DIST_NAME [==[veskrun-${VESKRUN_VERSION}]==])
set(VESKRUN_DIST_SCRIPT [==[${PROJECT_SOURCE_DIR}/cmake/scripts/dist.cmake]==])
set(VESKRUN_RPM_RECIPE [==[${VESKRUN_RPM_RECIPE}]==])
set(VESKRUN_DIST_EPOCH [==[${release_EPOCH}]==])
set(VESKRUN_RPM_TARGET [==[${rpm_target}]==])
set(VESKRUN_RPM_CMAKE_OPTIONS [==[${rpm_cmake_options}]==])
set(VESKRUN_X86_64_LEVELS [==[${VESKRUN_X86_64}]==])
")
include(CPack)
