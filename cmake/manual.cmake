# SPDX-License-Identifier: MIT
# The manual page, <build>/doc/Veskrun.1: doc/Veskrun.1.in with the build's settings and the
# paths under the configured CMAKE_INSTALL_PREFIX (a packager's /usr), written at configure time,
# read and linted in the build tree and installed as it is, whatever prefix the install is given.
include(GNUInstallDirs)

set(VESKRUN_VERSION "${VERSION_MAJOR}.${VERSION_MINOR}")
set(VESKRUN_DRY_RUN_HOME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/veskrun/dry-run)

# The release date, as date(1) writes it in English: "April 22, 2022".
set(release_date "${RELEASE_YEAR}-${RELEASE_MONTH}-${RELEASE_DAY}")
execute_process(COMMAND env LC_ALL=C date -u -d "${release_date}" "+%B %-d, %Y"
    OUTPUT_VARIABLE VESKRUN_MANUAL_DATE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR NOT release_date MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
    message(FATAL_ERROR "the release date, ${release_date}, is not a date written YYYY-MM-DD "
                        "(RELEASE_YEAR, RELEASE_MONTH, RELEASE_DAY)")
endif()

# Where the install puts the program and the dry-run home: a directory as install() takes it,
# absolute as it is, relative under the prefix (GNUInstallDirs' FULL_ forms would add a "usr/"
# for the prefix "/", where install() adds none).
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE VESKRUN_BINDIR)
cmake_path(ABSOLUTE_PATH VESKRUN_DRY_RUN_HOME_DIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE VESKRUN_DRY_RUN_HOME)
set(VESKRUN_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/Veskrun.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/Veskrun.1.in ${VESKRUN_MANUAL_PAGE} @ONLY)
