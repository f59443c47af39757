# SPDX-License-Identifier: MIT
# Writes the manual page for the prefix being installed to, compressed as Debian policy asks
# (gzip -9n: no name or time stamp), into the staging directory, from where the install rule
# that follows (cmake/install_rules.cmake) installs it to CMAKE_INSTALL_MANDIR like any file.
# Needs the build's install settings included (VESKRUN_MANUAL_SETTINGS, VESKRUN_MANUAL_STAGING).
cmake_policy(VERSION 3.25)
include("${VESKRUN_MANUAL_SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/write_manual.cmake")
veskrun_write_manual("${VESKRUN_MANUAL_STAGING}/Veskrun.1" "${CMAKE_INSTALL_PREFIX}")
execute_process(COMMAND gzip -9n -f "${VESKRUN_MANUAL_STAGING}/Veskrun.1" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip failed on the manual page")
endif()
