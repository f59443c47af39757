# SPDX-License-Identifier: MIT
# Installs the manual page the build wrote (<build>/doc/Veskrun.1.gz) or, installing to another
# prefix than the configured one, the page written for the prefix installed to (by the same
# script, in VESKRUN_MANUAL_STAGING). file(INSTALL) puts it in the install manifest.
# Needs the build's install settings included (VESKRUN_MANUAL_SETTINGS, VESKRUN_MANUAL_STAGING,
# VESKRUN_INSTALL_MANDIR).
include("${VESKRUN_MANUAL_SETTINGS}")
set(page "${VESKRUN_MANUAL_PAGE}")
if(NOT CMAKE_INSTALL_PREFIX STREQUAL VESKRUN_MANUAL_PREFIX)
    set(page "${VESKRUN_MANUAL_STAGING}/Veskrun.1")
    execute_process(COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${VESKRUN_MANUAL_SETTINGS}" "-DPREFIX=${CMAKE_INSTALL_PREFIX}"
                            "-DOUTPUT=${page}" -P "${VESKRUN_MANUAL_WRITER}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "the manual page for ${CMAKE_INSTALL_PREFIX} could not be written")
    endif()
endif()
file(INSTALL "${page}.gz" DESTINATION "${CMAKE_INSTALL_PREFIX}/${VESKRUN_INSTALL_MANDIR}/man1")
