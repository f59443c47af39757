# SPDX-License-Identifier: MIT
# Run by cpack after packing the .debs: makes the source tarball (cmake/scripts/dist.cmake, of
# the working tree's files, so that the RPMs hold what the .debs hold) and
# has rpmbuild build every level's RPM and its -debuginfo from it, with the recipe it carries,
# as a packager does (`rpmbuild -tb`), into cpack's output directory. rpmbuild works in a
# scratch top directory of its own. The build time and the file times come from
# SOURCE_DATE_EPOCH, or else from the release date, and the build host is not named, so that
# two builds give the same RPMs. The build dependencies are this machine's Debian packages,
# which rpm's own database does not know: --nodeps. The build's own tests have judged what it
# built, and the package test runs in it: the recipe's tests are left out (--without tests;
# the recipe test, tests/rpm_recipe_test.sh, builds and runs them in %check). At most four jobs, on a shared machine.
include(${CPACK_VESKRUN_PACKAGING_SETTINGS})
set(top ${CPACK_PACKAGE_DIRECTORY}/_rpmbuild)
file(REMOVE_RECURSE ${top})
file(MAKE_DIRECTORY ${top})
execute_process(COMMAND ${CMAKE_COMMAND} -DSETTINGS=${CPACK_VESKRUN_PACKAGING_SETTINGS} -DOUTPUT_DIR=${top} -DWORKTREE=ON
                        -P ${VESKRUN_DIST_SCRIPT}
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the source tarball could not be made")
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
    set(epoch ${VESKRUN_DIST_EPOCH})
endif()
set(options "")
if(VESKRUN_RPM_TARGET)
    list(APPEND options --target ${VESKRUN_RPM_TARGET})
endif()
if(NOT VESKRUN_RPM_CMAKE_OPTIONS STREQUAL "")
    list(APPEND options --define "veskrun_cmake_options ${VESKRUN_RPM_CMAKE_OPTIONS}")
endif()
list(GET VESKRUN_LEVELS 0 first_level)
foreach(level IN LISTS VESKRUN_LEVELS)
    # The x86-64 levels are the recipe's to choose from; any other target has its one level.
    set(level_options "")
    if(VESKRUN_X86_64_LEVELS)
        set(level_options --define "veskrun_level ${level}" --define "veskrun_plain_level ${first_level}")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                rpmbuild -tb --quiet --nodeps --without tests
                --define "_topdir ${top}"
                --define "use_source_date_epoch_as_buildtime 1"
                --define "clamp_mtime_to_source_date_epoch 1"
                --define "_buildhost veskrun.invalid"
                --define "_smp_ncpus_max 4"
                ${level_options} ${options}
                ${top}/${VESKRUN_DIST_NAME}.tar.gz
        OUTPUT_FILE ${top}/rpmbuild-${level}.log ERROR_FILE ${top}/rpmbuild-${level}.log
        RESULT_VARIABLE failed)
    if(failed)
        file(READ ${top}/rpmbuild-${level}.log log)
        message(FATAL_ERROR "rpmbuild of ${level} failed:\n${log}")
    endif()
endforeach()
file(GLOB rpms ${top}/RPMS/*/*.rpm)
file(COPY ${rpms} DESTINATION ${CPACK_PACKAGE_DIRECTORY})
file(REMOVE_RECURSE ${top})
