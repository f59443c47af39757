# SPDX-License-Identifier: MIT
# The Debian and RPM packages: one of each per processor level. cpack makes the .debs from the
# install rules' components (cmake/install_rules.cmake), with -dbgsym packages (.ddeb) that hold
# the debug symbols. The RPMs come from the recipe written here (packaging/rpm-recipe.in), the
# one the source tarball carries: the package step makes the tarball and has rpmbuild build each
# level's RPM and its -debuginfo from it, as a packager's `rpmbuild -ta` does.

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
set(spec_levels "")
set(spec_preinsts "")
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
    string(APPEND spec_levels "%if \"%{veskrun_level}\" == \"${level}\"
%global veskrun_package ${package}
%global veskrun_level_text ${level_text}
")
    if(others)
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_CONFLICTS ${conflicts})
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_REPLACES ${conflicts})
        string(APPEND spec_levels "%global veskrun_conflicts ${conflicts}\n")
    endif()
    if(NOT package STREQUAL "veskrun")
        # Versioned, so that a dependency on "veskrun (>= <version>)" takes it.
        set(CPACK_DEBIAN_${LEVEL}_PACKAGE_PROVIDES "veskrun (= ${VESKRUN_VERSION})")
        string(APPEND spec_levels "%global veskrun_provides 1\n")
    endif()
    string(APPEND spec_levels "%endif\n")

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
        file(READ ${preinst} script)
        string(REPLACE "%" "%%" script "${script}")
        string(APPEND spec_preinsts "%if \"%{veskrun_level}\" == \"${level}\"\n%pre\n${script}%endif\n\n")
    endif()
endforeach()

# The RPM recipe: the level table as one block of definitions per level, and the settings as the
# build's -D options, so that rpmbuild builds what this build does.
set(VESKRUN_RPM_RECIPE_LEVELS "${spec_levels}")
set(VESKRUN_RPM_RECIPE_PREINSTS "${spec_preinsts}")
set(VESKRUN_DESCRIPTION "${description}")
string(JOIN " " VESKRUN_LEVELS_TEXT ${VESKRUN_LEVELS})
set(VESKRUN_FIRST_PACKAGE veskrun)
set(settings "")
foreach(name DEFAULT_HOME VERSION_MAJOR VERSION_MINOR RELEASE_YEAR RELEASE_MONTH RELEASE_DAY BUILD_ARCH
             LEGACY_DEFAULT_PACKAGES VESKRUN_CONTACT VESKRUN_HOMEPAGE)
    string(REPLACE "'" "'\\''" value "${${name}}")
    list(APPEND settings "    '-D${name}=${value}'")
endforeach()
list(JOIN settings " \\\n" VESKRUN_RPM_RECIPE_SETTINGS)
string(REPLACE "%" "%%" VESKRUN_RPM_RECIPE_SETTINGS "${VESKRUN_RPM_RECIPE_SETTINGS}")
string(REPLACE "%" "%%" VESKRUN_RPM_CHANGELOG "${VESKRUN_RPM_CHANGELOG}")
set(VESKRUN_RPM_RECIPE ${PROJECT_BINARY_DIR}/packaging/veskrun.spec)
configure_file(${PROJECT_SOURCE_DIR}/packaging/rpm-recipe.in ${VESKRUN_RPM_RECIPE} @ONLY)

# A cross build has rpmbuild build for its target with its toolchain file (named inside the
# unpacked tarball when it is one of the project's).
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
        set(rpm_cmake_options "-DCMAKE_TOOLCHAIN_FILE=${toolchain}")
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
")
include(CPack)
