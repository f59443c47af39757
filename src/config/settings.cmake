# SPDX-License-Identifier: MIT
# Build-time settings of Veskrun: the one place a packager edits. Each is a plain cache entry:
# `cmake -D<NAME>=<value>` sets it when configuring, and a value in a build's cache stays
# whatever it equals until it is set again; a default edited here reaches new builds, and an
# existing one configured afresh (`cmake --fresh`). All of them are text; they reach the program
# through the generated config.h, and the manual page.

set(DEFAULT_HOME "/usr/lib64/VESK" CACHE STRING
    "Runtime home used when VESKHOME is unset or empty")
set(VERSION_MAJOR "4" CACHE STRING "First field of the version line")
set(VERSION_MINOR "2.0" CACHE STRING "Second field of the version line (minor and patch level)")
set(RELEASE_YEAR "2022" CACHE STRING "Release date: year")
set(RELEASE_MONTH "04" CACHE STRING "Release date: month, two digits")
set(RELEASE_DAY "22" CACHE STRING "Release date: day, two digits")
set(BUILD_ARCH "" CACHE STRING
    "Architecture name handed to the runtime as VESK_ARCH=/<name>; empty adds nothing")
set(LEGACY_DEFAULT_PACKAGES "vbase,vstats,vgraphics,vio,vmethods" CACHE STRING
    "Package list of legacy mode (VESK_SCRIPT_LEGACY=yes)")
# Who answers for Veskrun, and its home page, which the manual page names (debian/rules passes
# debian/control's Maintainer: and Homepage:).
set(VESKRUN_CONTACT "Veskrun maintainers <maintainers@veskrun.invalid>" CACHE STRING
    "Name and address of whoever answers for the packages")
set(VESKRUN_HOMEPAGE "https://veskrun.invalid" CACHE STRING
    "The project's home page, named by the packages")

# The longest texts the run's fixed buffers hold, terminator not counted. config.h carries
# them to the program, which sizes its buffers from them. One limit bounds several texts, so
# raising it for one raises the others with it:
#   VESKRUN_LAUNCHER_PATH_MAX   the launcher path, "<home>/bin/VESK" (so DEFAULT_HOME and a
#                               VESKHOME from the environment), and the longest script file name;
#   VESKRUN_ASSIGNMENT_MAX      every environment assignment the program writes: the one a
#                               --default-packages= option of VESKRUN_PACKAGE_OPTION_MAX makes
#                               (which must fit: checked below), "VESK_DEFAULT_PACKAGES=" + the
#                               value of VESK_SCRIPT_DEFAULT_PACKAGES (a longer value is skipped),
#                               and "VESK_ARCH=/" + BUILD_ARCH (a longer one stops the configuration).
#                               Raised for a longer package option, it lets both of the others
#                               be longer too.
set(VESKRUN_LAUNCHER_PATH_MAX 4096) # home + "/bin/VESK"; also the longest script file name
set(VESKRUN_ASSIGNMENT_MAX 1099)    # one environment assignment, such as "VESK_ARCH=/" + BUILD_ARCH
set(VESKRUN_PACKAGE_OPTION_MAX 1000) # a whole --default-packages= argument

# Stops the configuration with a clear message when a setting cannot fit its buffer.
function(veskrun_check_settings)
    # The home is where the launcher is found; relative, it would be found from whatever
    # directory the caller is in, and a privileged Veskrun would run the caller's program.
    if(NOT DEFAULT_HOME MATCHES "^/")
        message(FATAL_ERROR "DEFAULT_HOME must be an absolute path, not \"${DEFAULT_HOME}\": the launcher "
                            "<home>/bin/VESK would be looked for from the caller's working directory")
    endif()
    string(LENGTH "${DEFAULT_HOME}/bin/VESK" home_length)
    if(home_length GREATER VESKRUN_LAUNCHER_PATH_MAX)
        message(FATAL_ERROR "DEFAULT_HOME is too long: \"<home>/bin/VESK\" would be ${home_length} "
                            "characters, and the launcher path holds at most ${VESKRUN_LAUNCHER_PATH_MAX}")
    endif()
    # The assignment buffer takes what the longest package option makes of its list, and the
    # buffers of the program are sized so (a static_assert in src/translate.cpp says the same).
    string(LENGTH "--default-packages=" option_prefix)
    string(LENGTH "VESK_DEFAULT_PACKAGES=" assignment_prefix)
    math(EXPR packages_need "${VESKRUN_PACKAGE_OPTION_MAX} - ${option_prefix} + ${assignment_prefix}")
    if(packages_need GREATER VESKRUN_ASSIGNMENT_MAX)
        message(FATAL_ERROR "VESKRUN_ASSIGNMENT_MAX is ${VESKRUN_ASSIGNMENT_MAX}, and a --default-packages= option of "
                            "VESKRUN_PACKAGE_OPTION_MAX (${VESKRUN_PACKAGE_OPTION_MAX}) characters makes an assignment "
                            "of ${packages_need}: raise VESKRUN_ASSIGNMENT_MAX to at least ${packages_need}")
    endif()
    string(LENGTH "VESK_ARCH=/${BUILD_ARCH}" arch_length)
    if(arch_length GREATER VESKRUN_ASSIGNMENT_MAX)
        message(FATAL_ERROR "BUILD_ARCH is too long: \"VESK_ARCH=/<arch>\" would be ${arch_length} "
                            "characters, and the assignment holds at most ${VESKRUN_ASSIGNMENT_MAX}")
    endif()
endfunction()

# Writes config.h into OUT_DIR from the settings as they stand in the caller's scope,
# each as a C string literal (quotes and backslashes escaped).
function(veskrun_write_config out_dir)
    veskrun_check_settings()
    foreach(name DEFAULT_HOME VERSION_MAJOR VERSION_MINOR RELEASE_YEAR RELEASE_MONTH RELEASE_DAY
                 BUILD_ARCH LEGACY_DEFAULT_PACKAGES)
        string(REPLACE "\\" "\\\\" text "${${name}}")
        string(REPLACE "\"" "\\\"" text "${text}")
        set(${name}_LITERAL "\"${text}\"")
    endforeach()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/config.h.in ${out_dir}/config.h @ONLY)
endfunction()
