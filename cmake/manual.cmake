# SPDX-License-Identifier: MIT
# Writing the manual page from doc/Veskrun.1.in with the build's settings (DEFAULT_HOME,
# VESKRUN_VERSION and VESKRUN_MANUAL_DATE, set by the caller) and the installation's paths.

# veskrun_write_manual(TEMPLATE OUTPUT PREFIX BINDIR DRY_RUN_HOME_DIR): the last two relative
# to PREFIX, as GNUInstallDirs gives them.
function(veskrun_write_manual template output prefix bindir dry_run_home_dir)
    set(VESKRUN_BINDIR ${prefix}/${bindir})
    set(VESKRUN_DRY_RUN_HOME ${prefix}/${dry_run_home_dir})
    configure_file(${template} ${output} @ONLY)
endfunction()

# At install time: the page for the prefix being installed to, compressed as Debian policy asks
# (gzip -9n: no name or time stamp), into MANDIR under that prefix.
function(veskrun_install_manual template scratch bindir dry_run_home_dir mandir)
    veskrun_write_manual(${template} ${scratch}/Veskrun.1 ${CMAKE_INSTALL_PREFIX} ${bindir} ${dry_run_home_dir})
    execute_process(COMMAND gzip -9n -f ${scratch}/Veskrun.1 RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip failed on the manual page")
    endif()
    file(INSTALL ${scratch}/Veskrun.1.gz DESTINATION ${CMAKE_INSTALL_PREFIX}/${mandir})
    # Into the install manifest, as install() rules do, so that the manifest uninstalls it too.
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${mandir}/Veskrun.1.gz")
    set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} PARENT_SCOPE)
endfunction()
