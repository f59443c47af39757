# SPDX-License-Identifier: MIT
# Build-time settings of Veskrun: the one place a packager edits.
# Each is a cache entry, so `cmake -D<NAME>=<value>` overrides it when configuring. An entry
# that still holds the default it was given follows this file: edit a default here and every
# existing build takes it at its next build (this file is part of the configuration, so a
# build reconfigures when it changes). A value given with -D stays until it is given again.
# All of them are text; they reach the program through the generated config.h, the manual
# page and the packages.

# veskrun_setting(NAME DEFAULT DOC): a cache entry NAME that follows DEFAULT until it is set
# to something else. The default each build last took is kept beside it, as an internal entry.
function(veskrun_setting name default doc)
    if(NOT DEFINED CACHE{${name}} OR
       (DEFINED CACHE{VESKRUN_DEFAULT_${name}} AND "$CACHE{${name}}" STREQUAL "$CACHE{VESKRUN_DEFAULT_${name}}"))
        set(${name} "${default}" CACHE STRING "${doc}" FORCE)
    endif()
    set(VESKRUN_DEFAULT_${name} "${default}" CACHE INTERNAL "the default ${name} last took")
    set(${name} "$CACHE{${name}}" PARENT_SCOPE)
endfunction()

veskrun_setting(DEFAULT_HOME "/usr/lib64/VESK"
    "Runtime home used when VESKHOME is unset or empty")
veskrun_setting(VERSION_MAJOR "4" "First field of the version line")
veskrun_setting(VERSION_MINOR "2.0" "Second field of the version line (minor and patch level)")
veskrun_setting(RELEASE_YEAR "2022" "Release date: year")
veskrun_setting(RELEASE_MONTH "04" "Release date: month, two digits")
veskrun_setting(RELEASE_DAY "22" "Release date: day, two digits")
veskrun_setting(BUILD_ARCH ""
    "Architecture name handed to the runtime as VESK_ARCH=/<name>; empty adds nothing")
veskrun_setting(LEGACY_DEFAULT_PACKAGES "vbase,vstats,vgraphics,vio,vmethods"
    "Package list of legacy mode (VESK_SCRIPT_LEGACY=yes)")
# Who answers for the packages (Debian Maintainer:, RPM Packager:, the changelogs' entries and
# the copyright file's Upstream-Contact:), and the project's home page (Homepage:, URL:).
veskrun_setting(VESKRUN_CONTACT "Veskrun maintainers <maintainers@veskrun.invalid>"
    "Name and address of whoever answers for the packages")
veskrun_setting(VESKRUN_HOMEPAGE "https://veskrun.invalid"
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
