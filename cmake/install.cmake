# Installation and Debian packages.
#
# `cmake --install <build>` installs the Veskrun of one processor level (VESKRUN_INSTALL_LEVEL),
# its manual page, and the stand-in launcher as a runtime home of its own, for dry runs:
#   <prefix>/bin/Veskrun
#   <prefix>/share/man/man1/Veskrun.1.gz
#   <prefix>/libexec/veskrun/dry-run/bin/VESK
# `cpack -G DEB` makes one package per processor level from the same rules: each level is an
# install component, and the level not chosen is left out of a plain install.

include(GNUInstallDirs)

set(VESKRUN_INSTALL_LEVEL ${VESKRUN_FIRST_LEVEL} CACHE STRING "Processor level that `cmake --install` installs")
set_property(CACHE VESKRUN_INSTALL_LEVEL PROPERTY STRINGS ${VESKRUN_LEVELS})
if(NOT VESKRUN_INSTALL_LEVEL IN_LIST VESKRUN_LEVELS)
    message(FATAL_ERROR "VESKRUN_INSTALL_LEVEL must be one of: ${VESKRUN_LEVELS}")
endif()

# The manual page, compressed as Debian policy asks: gzip -9n, so no name or time stamp.
set(VESKRUN_MANUAL ${PROJECT_BINARY_DIR}/doc/Veskrun.1.gz)
add_custom_command(OUTPUT ${VESKRUN_MANUAL}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/Veskrun.1 > ${VESKRUN_MANUAL}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/Veskrun.1
    VERBATIM)
add_custom_target(manual ALL DEPENDS ${VESKRUN_MANUAL})
set(VESKRUN_MANUAL_PAGE ${PROJECT_SOURCE_DIR}/doc/Veskrun.1)

set(VESKRUN_DRY_RUN_HOME ${CMAKE_INSTALL_LIBEXECDIR}/veskrun/dry-run)
foreach(level IN LISTS VESKRUN_LEVELS)
    if(level STREQUAL VESKRUN_INSTALL_LEVEL)
        set(exclude "")
    else()
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    install(TARGETS Veskrun-${level} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${level} ${exclude})
    install(FILES ${VESKRUN_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${level} ${exclude})
    install(TARGETS vesk-standin RUNTIME DESTINATION ${VESKRUN_DRY_RUN_HOME}/bin COMPONENT ${level} ${exclude})
endforeach()

# Debian packages: veskrun (x86-64-v2) and veskrun-x86-64-v3, which conflict, since both
# provide /usr/bin/Veskrun.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veskrun)
set(CPACK_PACKAGE_VERSION "${VERSION_MAJOR}.${VERSION_MINOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Veskrun maintainers <maintainers@veskrun.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${VESKRUN_LEVELS})
set(CPACK_COMPONENTS_GROUPING IGNORE)
# The first line is the synopsis; CPack indents the rest and marks empty lines as paragraph breaks.
set(veskrun_description "run VESK scripts and expressions from the command line and #! lines
Veskrun is the command-line front-end of the VESK language runtime. It turns
its command line (options, a script file or -e expressions, and the script's
arguments) into the command line of the runtime's launcher, sets the package
list and architecture the runtime starts with, and replaces itself with the
launcher. It splits a combined first argument into words, so one #! line can
carry several options.

It includes a stand-in launcher under /usr/libexec/veskrun/dry-run that shows
what the runtime would be handed.")
set(CPACK_DEBIAN_X86-64-V2_PACKAGE_NAME veskrun)
set(CPACK_DEBIAN_X86-64-V2_DESCRIPTION "${veskrun_description}

This package is built for the x86-64-v2 processor level.")
set(CPACK_DEBIAN_X86-64-V2_PACKAGE_CONFLICTS veskrun-x86-64-v3)
set(CPACK_DEBIAN_X86-64-V2_PACKAGE_REPLACES veskrun-x86-64-v3)
set(CPACK_DEBIAN_X86-64-V3_PACKAGE_NAME veskrun-x86-64-v3)
set(CPACK_DEBIAN_X86-64-V3_DESCRIPTION "${veskrun_description}

This package is built for the x86-64-v3 processor level (AVX2, BMI2, FMA).")
set(CPACK_DEBIAN_X86-64-V3_PACKAGE_CONFLICTS veskrun)
set(CPACK_DEBIAN_X86-64-V3_PACKAGE_REPLACES veskrun)
set(CPACK_DEBIAN_X86-64-V3_PACKAGE_PROVIDES veskrun)
include(CPack)
