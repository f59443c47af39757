# SPDX-License-Identifier: MIT
# The manual page, written from doc/Veskrun.1.in with the build's settings and the paths of the
# prefix it describes, once, by the build: <build>/doc/Veskrun.1, read and linted in the build
# tree, and Veskrun.1.gz, which the install step installs. It names the program and the
# dry-run home under the prefix the build is configured for (CMAKE_INSTALL_PREFIX; a packager's
# is /usr). An install to another prefix (`cmake --install --prefix`, or cpack's /usr from a
# build for /usr/local) writes the page for the prefix it installs to, with the same script
# and settings, so that no installed page names a prefix its files are not under
# (cmake/scripts/install_manual.cmake). Also the release date in the forms the page, the
# changelogs and the source tarball want.

include(GNUInstallDirs)

set(VESKRUN_VERSION "${VERSION_MAJOR}.${VERSION_MINOR}")
set(VESKRUN_DRY_RUN_HOME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/veskrun/dry-run)

# The release date, midnight UTC, as date(1) writes it: "April 22, 2022" for the page,
# "Fri, 22 Apr 2022 00:00:00 +0000" and "Fri Apr 22 2022" for the changelogs, and the seconds
# since 1970 (release_EPOCH) for the tarball's time stamps.
set(release_date "${RELEASE_YEAR}-${RELEASE_MONTH}-${RELEASE_DAY}")
execute_process(COMMAND env LC_ALL=C date -u -d "${release_date}" "+%B %-d, %Y|%a, %d %b %Y 00:00:00 +0000|%a %b %d %Y|%s"
    OUTPUT_VARIABLE forms OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR NOT release_date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "the release date, ${release_date}, is not a date written YYYY-MM-DD "
                        "(RELEASE_YEAR, RELEASE_MONTH, RELEASE_DAY)")
endif()
string(REPLACE "|" ";" forms "${forms}")
list(GET forms 0 VESKRUN_MANUAL_DATE)
list(GET forms 1 VESKRUN_RELEASE_RFC2822)
list(GET forms 2 VESKRUN_RELEASE_RPM)
list(GET forms 3 release_EPOCH)
include(${PROJECT_SOURCE_DIR}/cmake/changelogs.cmake)

# What the page is written from, in a file of its own, read by the build's command and by an
# install to another prefix (cmake/scripts/write_manual.cmake).
set(VESKRUN_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/Veskrun.1)
set(VESKRUN_MANUAL_SETTINGS ${PROJECT_BINARY_DIR}/doc/manual-settings.cmake)
file(WRITE ${VESKRUN_MANUAL_SETTINGS}.new "
set(VESKRUN_MANUAL_TEMPLATE [==[${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in]==])
set(DEFAULT_HOME [==[${DEFAULT_HOME}]==])
set(VESKRUN_VERSION [==[${VESKRUN_VERSION}]==])
set(VESKRUN_MANUAL_DATE [==[${VESKRUN_MANUAL_DATE}]==])
set(VESKRUN_MANUAL_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
set(VESKRUN_MANUAL_DRY_RUN_HOME_DIR [==[${VESKRUN_DRY_RUN_HOME_DIR}]==])
set(VESKRUN_MANUAL_PREFIX [==[${CMAKE_INSTALL_PREFIX}]==])
set(VESKRUN_MANUAL_PAGE [==[${VESKRUN_MANUAL_PAGE}]==])
set(VESKRUN_MANUAL_WRITER [==[${PROJECT_SOURCE_DIR}/cmake/scripts/write_manual.cmake]==])
set(VESKRUN_CONTACT [==[${VESKRUN_CONTACT}]==])
set(VESKRUN_HOMEPAGE [==[${VESKRUN_HOMEPAGE}]==])
set(VESKRUN_PACKAGE_OPTION_MAX [==[${VESKRUN_PACKAGE_OPTION_MAX}]==])
set(VESKRUN_ASSIGNMENT_MAX [==[${VESKRUN_ASSIGNMENT_MAX}]==])
")
# Replaced only when it changes, so that a configuration that changes nothing rewrites no page.
file(COPY_FILE ${VESKRUN_MANUAL_SETTINGS}.new ${VESKRUN_MANUAL_SETTINGS} ONLY_IF_DIFFERENT)
add_custom_command(OUTPUT ${VESKRUN_MANUAL_PAGE} ${VESKRUN_MANUAL_PAGE}.gz
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${VESKRUN_MANUAL_SETTINGS} -DPREFIX=${CMAKE_INSTALL_PREFIX}
            -DOUTPUT=${VESKRUN_MANUAL_PAGE} -P ${PROJECT_SOURCE_DIR}/cmake/scripts/write_manual.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in ${VESKRUN_MANUAL_SETTINGS}
            ${PROJECT_SOURCE_DIR}/cmake/scripts/write_manual.cmake
    COMMENT "Writing the manual page"
    VERBATIM)
add_custom_target(veskrun_manual ALL DEPENDS ${VESKRUN_MANUAL_PAGE} ${VESKRUN_MANUAL_PAGE}.gz)

# Where an install to another prefix writes its page.
set(VESKRUN_MANUAL_STAGING ${PROJECT_BINARY_DIR}/doc/install)
