# SPDX-License-Identifier: MIT
# Configures the project with settings that cannot fit their buffers, and one that just fits,
# and checks that the first stop the configuration with a clear message; and with another home
# and prefix, which the manual page must name.
# cmake -DSOURCE_DIR=... -DSCRATCH=... [-DMANDOC=...] -P settings_check.cmake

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

string(REPEAT "a" 1088 arch_at_limit)  # "VESK_ARCH=/" + 1088 = 1099 characters
string(REPEAT "h" 4087 home_at_limit)  # + "/bin/VESK" = 4096 characters

configure_with(result output "-DBUILD_ARCH=${arch_at_limit}" "-DDEFAULT_HOME=${home_at_limit}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "settings that just fit were refused:\n${output}")
endif()
expect_refused("BUILD_ARCH is too long" "-DBUILD_ARCH=${arch_at_limit}a")
expect_refused("DEFAULT_HOME is too long" "-DDEFAULT_HOME=${home_at_limit}h")
expect_refused("unknown level \"x86-64-v9\"" "-DVESKRUN_LEVELS=x86-64-v9")

configure_with(result output "-DDEFAULT_HOME=/opt/site/vesk-home" "-DCMAKE_INSTALL_PREFIX=/opt/site/prefix")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring with another home and prefix failed:\n${output}")
endif()
file(READ ${SCRATCH}/doc/Veskrun.1 page)
foreach(expected ".Pa /opt/site/vesk-home ." ".It Pa /opt/site/vesk-home/bin/VESK"
                 ".Pa /opt/site/prefix/libexec/veskrun/dry-run ," "#!/opt/site/prefix/bin/Veskrun"
                 ".Os Veskrun 4.2.0" ".Dd April 22, 2022")
    string(FIND "${page}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manual page of a build with another home and prefix lacks \"${expected}\"")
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
