# SPDX-License-Identifier: MIT
# veskrun_write_manual(OUTPUT PREFIX): the manual page for an installation under PREFIX, from
# the build's manual settings (<build>/doc/manual-settings.cmake, included first). Used when
# configuring (the page of the build's prefix) and when installing (the prefix installed to).
function(veskrun_write_manual output prefix)
    set(VESKRUN_BINDIR ${prefix}/${VESKRUN_MANUAL_BINDIR})
    set(VESKRUN_DRY_RUN_HOME ${prefix}/${VESKRUN_MANUAL_DRY_RUN_HOME_DIR})
    configure_file(${VESKRUN_MANUAL_TEMPLATE} ${output} @ONLY)
endfunction()
