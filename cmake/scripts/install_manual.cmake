# SPDX-License-Identifier: MIT
# Installs the manual page written for the prefix being installed to, compressed as Debian
# policy asks (gzip -9n: no name or time stamp). file(INSTALL) puts it in the install manifest.
# Needs the build's install settings included (VESKRUN_MANUAL_SETTINGS, VESKRUN_MANUAL_STAGING,
# VESKRUN_INSTALL_MANDIR).
include("${VESKRUN_MANUAL_SETTINGS}")
include("${CMAKE_CURRENT_LIST_DIR}/write_manual.cmake")
veskrun_write_manual("${VESKRUN_MANUAL_STAGING}/Veskrun.1" "${CMAKE_INSTALL_PREFIX}")
execute_process(COMMAND gzip -9n -f "${VESKRUN_MANUAL_STAGING}/Veskrun.1" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "gzip failed on the manual page")
endif()
file(INSTALL "${VESKRUN_MANUAL_STAGING}/Veskrun.1.gz"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${VESKRUN_INSTALL_MANDIR}/man1")
