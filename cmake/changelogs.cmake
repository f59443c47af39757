# SPDX-License-Identifier: MIT
# The packages' changelogs, written from NEWS.md by cmake/scripts/changelogs.sh (which says
# how). NEWS.md and the script are part of the configuration: an edit of either reconfigures.

# veskrun_write_changelogs(PACKAGE DEBIAN_FILE RPM_VAR): writes PACKAGE's Debian changelog to
# DEBIAN_FILE and sets RPM_VAR to the %changelog's text, from NEWS.md and the build's release.
function(veskrun_write_changelogs package debian_file rpm_var)
    set(news ${PROJECT_SOURCE_DIR}/NEWS.md)
    set(script ${PROJECT_SOURCE_DIR}/cmake/scripts/changelogs.sh)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news} ${script})
    execute_process(
        COMMAND sh ${script} ${news} ${package} "${VESKRUN_VERSION}" "${RELEASE_YEAR}-${RELEASE_MONTH}-${RELEASE_DAY}"
                "${VESKRUN_CONTACT}" ${debian_file} ${debian_file}.rpm
        RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "the changelogs could not be written: ${error}")
    endif()
    file(READ ${debian_file}.rpm rpm)
    file(REMOVE ${debian_file}.rpm)
    set(${rpm_var} "${rpm}" PARENT_SCOPE)
endfunction()
