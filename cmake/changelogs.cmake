# SPDX-License-Identifier: MIT
# The packages' changelogs, written from NEWS.md by cmake/scripts/changelogs.sh (which says
# how). NEWS.md and the script are part of the configuration: an edit of either reconfigures.
# VESKRUN_NEWS names another history, for a build of a release that is not NEWS.md's (CI's
# other-settings); a relative one is the source tree's, as the RPM recipe names it.
set(VESKRUN_NEWS ${PROJECT_SOURCE_DIR}/NEWS.md CACHE FILEPATH "The history the changelogs are written from")
get_filename_component(veskrun_news "${VESKRUN_NEWS}" ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})

# veskrun_write_changelogs(PACKAGE DEBIAN_FILE RPM_VAR): writes PACKAGE's Debian changelog to
# DEBIAN_FILE and sets RPM_VAR to the %changelog's text, from NEWS.md and the build's release.
function(veskrun_write_changelogs package debian_file rpm_var)
    set(news ${veskrun_news})
    set(script ${PROJECT_SOURCE_DIR}/cmake/scripts/changelogs.sh)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${news} ${script})
    execute_process(
        COMMAND sh ${script} ${news} ${package} "${VESKRUN_CONTACT}" ${debian_file} ${debian_file}.rpm
        RESULT_VARIABLE failed ERROR_VARIABLE error)
    if(failed)
        message(FATAL_ERROR "the changelogs could not be written: ${error}")
    endif()
    file(READ ${debian_file}.rpm rpm)
    file(REMOVE ${debian_file}.rpm)
    set(${rpm_var} "${rpm}" PARENT_SCOPE)
endfunction()
