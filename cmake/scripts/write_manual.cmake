# SPDX-License-Identifier: MIT
# The manual page for an installation under PREFIX, from the build's manual settings
# (<build>/doc/manual-settings.cmake), as OUTPUT and as OUTPUT.gz, compressed as Debian policy
# asks (gzip -9n: no name or time stamp). The page names the directories as the install fills
# them, absolute ones as they are. Run by the build for the configured prefix, and by an install
# to another prefix:
#   cmake -DSETTINGS=<settings> -DPREFIX=<prefix> -DOUTPUT=<page> -P write_manual.cmake
cmake_policy(VERSION 3.25)
include(${SETTINGS})
include(${CMAKE_CURRENT_LIST_DIR}/install_dirs.cmake)
veskrun_install_full_dir(VESKRUN_BINDIR "${VESKRUN_MANUAL_BINDIR}" "${PREFIX}")
veskrun_install_full_dir(VESKRUN_DRY_RUN_HOME "${VESKRUN_MANUAL_DRY_RUN_HOME_DIR}" "${PREFIX}")
configure_file(${VESKRUN_MANUAL_TEMPLATE} ${OUTPUT} @ONLY)
execute_process(COMMAND gzip -9n -c ${OUTPUT} OUTPUT_FILE ${OUTPUT}.gz RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip failed on the manual page")
endif()
