# SPDX-License-Identifier: MIT
# add_veskrun(): one Veskrun executable, for one processor level, one set of build-time settings
# and one linkage. Needs cmake/flags.cmake, cmake/levels.cmake and the veskrun_program target
# (src/CMakeLists.txt).

# Whether the loader refuses a processor below the level a dynamic build needs: the linker must
# write the level into the ELF notes (GNU ld does; lld 14 leaves the mark out, and a linker that
# does not know the keyword only warns), and the target's loader must enforce it (glibc's does
# from 2.33; musl's ignores it). One try asks both: a program that compiles only against such a
# glibc (the host's, so not under VESKRUN_MUSL), linked with the mark. Where either fails, the
# dynamic builds check the level themselves, as the static ones do.
if(VESKRUN_X86_64 AND NOT DEFINED CACHE{VESKRUN_LOADER_CHECKS_LEVEL})
    set(dir ${PROJECT_BINARY_DIR}/CMakeFiles/level-mark)
    file(WRITE ${dir}/mark.c "#include <limits.h>
#if !defined(__GLIBC__) || !__GLIBC_PREREQ(2, 33)
#error the C library's loader does not check the processor level
#endif
int main(void) { return 0; }
")
    try_compile(linked ${dir}/build SOURCES ${dir}/mark.c LINK_OPTIONS -pie -Wl,-z,x86-64-v2 COPY_FILE ${dir}/mark)
    set(notes "")
    if(linked AND NOT VESKRUN_MUSL)
        execute_process(COMMAND ${CMAKE_READELF} -n ${dir}/mark OUTPUT_VARIABLE notes ERROR_QUIET)
    endif()
    if(notes MATCHES "x86 ISA needed:[^\n]*x86-64-v2")
        message(STATUS "The linker marks the processor level, and the loader refuses a processor below it")
        set(VESKRUN_LOADER_CHECKS_LEVEL ON CACHE INTERNAL "")
    else()
        message(STATUS "The linker leaves the processor level's mark out, or the C library's loader ignores it: "
                       "the dynamic builds check the level themselves")
        set(VESKRUN_LOADER_CHECKS_LEVEL OFF CACHE INTERNAL "")
    endif()
endif()

# add_veskrun(<target> LEVEL <level> CONFIG_DIR <dir> OUTPUT_DIR <dir>
#             [OUTPUT_NAME <name>] [LINKAGE dynamic|static])
# Veskrun compiled for LEVEL with the config.h in CONFIG_DIR, written to OUTPUT_DIR/OUTPUT_NAME
# (default: Veskrun), linked as LINKAGE (default: as VESKRUN_STATIC says).
function(add_veskrun target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "LEVEL;CONFIG_DIR;OUTPUT_DIR;OUTPUT_NAME;LINKAGE" "")
    if(NOT arg_OUTPUT_NAME)
        set(arg_OUTPUT_NAME Veskrun)
    endif()
    if(NOT arg_LINKAGE AND VESKRUN_STATIC)
        set(arg_LINKAGE static)
    elseif(NOT arg_LINKAGE)
        set(arg_LINKAGE dynamic)
    endif()

    add_executable(${target} ${VESKRUN_SOURCE_DIR}/main.cpp ${VESKRUN_SOURCE_DIR}/processor_level.cpp)
    target_include_directories(${target} PRIVATE ${arg_CONFIG_DIR})
    target_link_libraries(${target} PRIVATE veskrun_program veskrun_warnings veskrun_lean veskrun_hardening
                                            veskrun_${arg_LINKAGE})
    veskrun_use_target_libc(${target})
    if(VESKRUN_LEVEL_${arg_LEVEL}_FLAG)
        target_compile_options(${target} PRIVATE -march=${VESKRUN_LEVEL_${arg_LEVEL}_FLAG})
    endif()
    if(VESKRUN_LEVEL_${arg_LEVEL}_FEATURES) # above the baseline
        if(arg_LINKAGE STREQUAL "dynamic" AND VESKRUN_LOADER_CHECKS_LEVEL)
            # The ELF note the loader checks.
            target_link_options(${target} PRIVATE -Wl,-z,${arg_LEVEL})
        else()
            # The program's own check (src/processor_level.cpp), of the level's features.
            target_compile_definitions(${target} PRIVATE VESKRUN_CHECKS_LEVEL "VESKRUN_REQUIRED_LEVEL=\"${arg_LEVEL}\""
                                       $<$<BOOL:${VESKRUN_LEVEL_FROM_CPUID}>:VESKRUN_LEVEL_FROM_CPUID>)
        endif()
    endif()
    if(VESKRUN_X86_64)
        # What runs before that check is compiled for the baseline.
        set_source_files_properties(${VESKRUN_SOURCE_DIR}/main.cpp ${VESKRUN_SOURCE_DIR}/processor_level.cpp
            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -march=x86-64)
    endif()
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${arg_OUTPUT_NAME}
        RUNTIME_OUTPUT_DIRECTORY ${arg_OUTPUT_DIR})
endfunction()
