# SPDX-License-Identifier: MIT
# Stages the manual page for the prefix being installed to, from where the install rule that
# follows (cmake/install_rules.cmake) installs it to CMAKE_INSTALL_MANDIR like any file: the page
# the build wrote (<build>/doc/Veskrun.1.gz) or, installing to another prefix than the configured
# one, the page written for the prefix installed to, by the same script.
# Needs the build's install settings included (VESKRUN_MANUAL_SETTINGS, VESKRUN_MANUAL_STAGING).
cmake_policy(VERSION 3.25)
include("${VESKRUN_MANUAL_SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/install_dirs.cmake")
veskrun_absolute_path(installing "${CMAKE_INSTALL_PREFIX}")
veskrun_absolute_path(configured "${VESKRUN_MANUAL_PREFIX}")
file(MAKE_DIRECTORY "${VESKRUN_MANUAL_STAGING}")
if(installing STREQUAL configured)
    file(COPY_FILE "${VESKRUN_MANUAL_PAGE}.gz" "${VESKRUN_MANUAL_STAGING}/Veskrun.1.gz")
else()
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${VESKRUN_MANUAL_SETTINGS}" "-DPREFIX=${installing}"
                            "-DOUTPUT=${VESKRUN_MANUAL_STAGING}/Veskrun.1" -P "${VESKRUN_MANUAL_WRITER}"
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the manual page for ${CMAKE_INSTALL_PREFIX} could not be written")
    endif()
endif()
