# SPDX-License-Identifier: MIT
# Configures the project with settings it must refuse (too long for their buffers, a relative
# or empty home, an unknown level, the tests without GoogleTest, a release date that is none) and checks that each stops the configuration with a clear
# message; with settings that just fit, which it must take; and with another home, prefix and
# release, which the manual page must follow. The limits and the build's own release come from
# the build under test.
# cmake -DSOURCE_DIR=... -DSCRATCH=... -DLAUNCHER_PATH_MAX=... -DASSIGNMENT_MAX=...
#       [-DMANDOC=...] -P configure_test.cmake

function(configure_with result_var output_var)
    file(REMOVE_RECURSE ${SCRATCH})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH} -DBUILD_TESTING=OFF ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

function(expect_refused message)
    configure_with(result output ${ARGN})
    if(result EQUAL 0)
        message(FATAL_ERROR "configuring with ${ARGN} succeeded; it should have failed")
    endif()
    string(FIND "${output}" "${message}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "configuring failed without saying \"${message}\":\n${output}")
    endif()
endfunction()

# "VESK_ARCH=/" + the name fills one assignment; "/" + the home + "/bin/VESK" the launcher path.
string(LENGTH "VESK_ARCH=/" arch_prefix)
math(EXPR arch_room "${ASSIGNMENT_MAX} - ${arch_prefix}")
string(REPEAT "a" ${arch_room} arch_at_limit)
string(LENGTH "//bin/VESK" home_frame)
math(EXPR home_room "${LAUNCHER_PATH_MAX} - ${home_frame}")
string(REPEAT "h" ${home_room} home_at_limit)
set(home_at_limit "/${home_at_limit}")

configure_with(result output "-DBUILD_ARCH=${arch_at_limit}" "-DDEFAULT_HOME=${home_at_limit}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "settings that just fit were refused:\n${output}")
endif()
expect_refused("BUILD_ARCH is too long" "-DBUILD_ARCH=${arch_at_limit}a")
expect_refused("DEFAULT_HOME is too long" "-DDEFAULT_HOME=${home_at_limit}h")
expect_refused("unknown level \"x86-64-v9\"" "-DVESKRUN_LEVELS=x86-64-v9")
# Without GoogleTest the tests cannot be built: the message says how to build without them,
# and that way configures.
set(no_googletest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DVESKRUN_GTEST_SOURCE=${SCRATCH}-no-googletest)
expect_refused("or build without the tests: -DBUILD_TESTING=OFF" -DBUILD_TESTING=ON ${no_googletest})
configure_with(result output ${no_googletest})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "without GoogleTest, -DBUILD_TESTING=OFF did not configure:\n${output}")
endif()
expect_refused("DEFAULT_HOME must be an absolute path, not \"relhome\"" "-DDEFAULT_HOME=relhome")
expect_refused("DEFAULT_HOME must be an absolute path, not \"\"" "-DDEFAULT_HOME=")
expect_refused("the release date, 2026-02-30, is not a date" -DRELEASE_YEAR=2026 -DRELEASE_MONTH=02 -DRELEASE_DAY=30)
expect_refused("the release date, 2026-12-8, is not a date" -DRELEASE_YEAR=2026 -DRELEASE_MONTH=12 -DRELEASE_DAY=8)

configure_with(result output "-DDEFAULT_HOME=/opt/site/vesk-home" "-DCMAKE_INSTALL_PREFIX=/opt/site/prefix"
               -DVERSION_MAJOR=7 -DVERSION_MINOR=3.1 -DRELEASE_YEAR=2026 -DRELEASE_MONTH=12 -DRELEASE_DAY=08)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring with another home, prefix and release failed:\n${output}")
endif()
file(READ ${SCRATCH}/doc/Veskrun.1 page)
foreach(expected ".Pa /opt/site/vesk-home ." ".It Pa /opt/site/vesk-home/bin/VESK"
                 ".Pa /opt/site/prefix/libexec/veskrun/dry-run ," "#!/opt/site/prefix/bin/Veskrun"
                 ".Os Veskrun 7.3.1" ".Dd December 8, 2026")
    string(FIND "${page}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manual page of a build with another home, prefix and release lacks \"${expected}\"")
    endif()
endforeach()
if(MANDOC)
    execute_process(COMMAND ${MANDOC} -T lint ${SCRATCH}/doc/Veskrun.1 OUTPUT_VARIABLE lint ERROR_VARIABLE lint)
    string(REGEX REPLACE "[^\n]*(mandoc.db lacks|operating system explicitly specified)[^\n]*\n?" "" lint "${lint}")
    if(NOT lint STREQUAL "")
        message(FATAL_ERROR "mandoc -T lint on that page:\n${lint}")
    endif()
endif()
file(REMOVE_RECURSE ${SCRATCH})
