# SPDX-License-Identifier: MIT
# veskrun_write_manual(OUTPUT PREFIX): the manual page for an installation under PREFIX, from
# the build's manual settings (<build>/doc/manual-settings.cmake, included first). Used when
# configuring (the page of the build's prefix) and when installing (the prefix installed to).
# The page names the directories as the install fills them, absolute ones as they are.
include(${CMAKE_CURRENT_LIST_DIR}/install_dirs.cmake)
function(veskrun_write_manual output prefix)
    veskrun_install_full_dir(VESKRUN_BINDIR "${VESKRUN_MANUAL_BINDIR}" "${prefix}")
    veskrun_install_full_dir(VESKRUN_DRY_RUN_HOME "${VESKRUN_MANUAL_DRY_RUN_HOME_DIR}" "${prefix}")
    configure_file(${VESKRUN_MANUAL_TEMPLATE} ${output} @ONLY)
endfunction()
