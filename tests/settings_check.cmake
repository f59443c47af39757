# Configures the project with settings that cannot fit their buffers, and one that just fits,
# and checks that the first stop the configuration with a clear message.
# cmake -DSOURCE_DIR=... -DSCRATCH=... -P settings_check.cmake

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
file(REMOVE_RECURSE ${SCRATCH})
