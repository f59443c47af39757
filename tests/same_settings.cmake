# SPDX-License-Identifier: MIT
# A cross build's tests are the host build's programs, compiled with the host build's settings
# (config.h: version, release, home, limits); they judge this build's programs only when its
# settings are the same. Usage: cmake -DMINE=<config.h> -DHOSTS=<the host build's config.h> -P same_settings.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MINE} ${HOSTS} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the host build's settings (${HOSTS}) are not this build's (${MINE}): "
                        "its test programs would expect another program; configure both alike")
endif()
