# SPDX-License-Identifier: MIT
# The processor levels Veskrun can be built for: the one table that the compiler flags, the
# program's own level check (which the tests ask to decide what this processor runs), the
# packages' install-time check, the package names, the benchmark and the reproducibility check
# all follow.
#
# A feature is named as Linux names it in /proc/cpuinfo, which is what the install-time check
# reads; the program reads the same feature from CPUID. A level lists the features
# it adds to the level below it.
#
# Needs VESKRUN_X86_64 and VESKRUN_TARGET_PROCESSOR (cmake/flags.cmake). Sets:
#   VESKRUN_KNOWN_LEVELS   every level of the target, lowest first
#   VESKRUN_LEVELS         the levels chosen (cache; default: default_levels, below)
#   VESKRUN_FIRST_LEVEL    the first chosen, whose package is plainly "veskrun"
# and veskrun_level_*() to read an entry.

# veskrun_cpu_feature(NAME LEAF REGISTER BIT [XCR0 MASK])
# Where CPUID (sub-leaf 0) reports the feature; MASK: the state components (XCR0 bits) that the
# operating system must have enabled for the feature to be usable.
function(veskrun_cpu_feature name leaf register bit)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "XCR0" "")
    if(NOT arg_XCR0)
        set(arg_XCR0 0)
    endif()
    set(VESKRUN_FEATURE_${name} "${leaf};${register};${bit};${arg_XCR0}" PARENT_SCOPE)
endfunction()

# x86-64-v2
veskrun_cpu_feature(cx16 0x1 ecx 13)
veskrun_cpu_feature(lahf_lm 0x80000001 ecx 0)
veskrun_cpu_feature(popcnt 0x1 ecx 23)
veskrun_cpu_feature(pni 0x1 ecx 0) # SSE3
veskrun_cpu_feature(ssse3 0x1 ecx 9)
veskrun_cpu_feature(sse4_1 0x1 ecx 19)
veskrun_cpu_feature(sse4_2 0x1 ecx 20)
# x86-64-v3; AVX needs the SSE and AVX state saved (XCR0 bits 1 and 2)
veskrun_cpu_feature(avx 0x1 ecx 28 XCR0 0x6)
veskrun_cpu_feature(avx2 0x7 ebx 5 XCR0 0x6)
veskrun_cpu_feature(bmi1 0x7 ebx 3)
veskrun_cpu_feature(bmi2 0x7 ebx 8)
veskrun_cpu_feature(f16c 0x1 ecx 29 XCR0 0x6)
veskrun_cpu_feature(fma 0x1 ecx 12 XCR0 0x6)
veskrun_cpu_feature(abm 0x80000001 ecx 5) # LZCNT
veskrun_cpu_feature(movbe 0x1 ecx 22)
veskrun_cpu_feature(xsave 0x1 ecx 27) # read as OSXSAVE: XSAVE enabled by the operating system
# x86-64-v4; AVX-512 needs the opmask and both ZMM state components too (XCR0 bits 5 to 7)
veskrun_cpu_feature(avx512f 0x7 ebx 16 XCR0 0xe6)
veskrun_cpu_feature(avx512dq 0x7 ebx 17 XCR0 0xe6)
veskrun_cpu_feature(avx512cd 0x7 ebx 28 XCR0 0xe6)
veskrun_cpu_feature(avx512bw 0x7 ebx 30 XCR0 0xe6)
veskrun_cpu_feature(avx512vl 0x7 ebx 31 XCR0 0xe6)

# veskrun_level(NAME FLAG <-march value> [FEATURES <added to the level below>...])
# The levels in ascending order; the package of any level but the first chosen is
# "veskrun-<NAME>".
set(VESKRUN_KNOWN_LEVELS "")
macro(veskrun_level name)
    cmake_parse_arguments(level_arg "" "FLAG" "FEATURES" ${ARGN})
    list(LENGTH VESKRUN_KNOWN_LEVELS level_rank)
    if(level_rank GREATER 0)
        list(GET VESKRUN_KNOWN_LEVELS -1 level_below)
        set(VESKRUN_LEVEL_${name}_FEATURES ${VESKRUN_LEVEL_${level_below}_FEATURES} ${level_arg_FEATURES})
    else()
        set(VESKRUN_LEVEL_${name}_FEATURES ${level_arg_FEATURES})
    endif()
    foreach(feature IN LISTS level_arg_FEATURES)
        if(NOT DEFINED VESKRUN_FEATURE_${feature})
            message(FATAL_ERROR "level ${name}: no CPUID location for the feature ${feature}")
        endif()
    endforeach()
    set(VESKRUN_LEVEL_${name}_FLAG ${level_arg_FLAG})
    set(VESKRUN_LEVEL_${name}_RANK ${level_rank})
    list(APPEND VESKRUN_KNOWN_LEVELS ${name})
endmacro()

# The x86-64 levels and their default list. A macro, so that the RPM recipe, which serves every
# target, can read the table in a scope of its own whatever the build's target.
macro(veskrun_x86_64_levels)
    veskrun_level(x86-64 FLAG x86-64)
    veskrun_level(x86-64-v2 FLAG x86-64-v2 FEATURES cx16 lahf_lm popcnt pni ssse3 sse4_1 sse4_2)
    veskrun_level(x86-64-v3 FLAG x86-64-v3 FEATURES avx avx2 bmi1 bmi2 f16c fma abm movbe xsave)
    veskrun_level(x86-64-v4 FLAG x86-64-v4 FEATURES avx512f avx512bw avx512cd avx512dq avx512vl)
    set(default_levels x86-64-v2 x86-64-v3)
endmacro()

if(VESKRUN_X86_64)
    veskrun_x86_64_levels()
else()
    # Any other target: one level, the toolchain's default, named after the processor.
    veskrun_level(${VESKRUN_TARGET_PROCESSOR})
    set(default_levels ${VESKRUN_TARGET_PROCESSOR})
endif()

veskrun_setting(VESKRUN_LEVELS "${default_levels}" "Processor levels to build Veskrun for, each as <build>/<level>/Veskrun")
if(VESKRUN_LEVELS STREQUAL "")
    message(FATAL_ERROR "VESKRUN_LEVELS is empty; choose from: ${VESKRUN_KNOWN_LEVELS}")
endif()
foreach(level IN LISTS VESKRUN_LEVELS)
    if(NOT level IN_LIST VESKRUN_KNOWN_LEVELS)
        message(FATAL_ERROR "VESKRUN_LEVELS: unknown level \"${level}\" for a ${VESKRUN_TARGET_PROCESSOR} "
                            "target; choose from: ${VESKRUN_KNOWN_LEVELS}")
    endif()
endforeach()
list(GET VESKRUN_LEVELS 0 VESKRUN_FIRST_LEVEL)

# The -march value of LEVEL; empty for the toolchain's default.
function(veskrun_level_flag level out_var)
    set(${out_var} "${VESKRUN_LEVEL_${level}_FLAG}" PARENT_SCOPE)
endfunction()

# The features LEVEL needs beyond the target's baseline, as /proc/cpuinfo names them.
function(veskrun_level_features level out_var)
    set(${out_var} "${VESKRUN_LEVEL_${level}_FEATURES}" PARENT_SCOPE)
endfunction()

# True when LEVEL asks more of the processor than the target's baseline does.
function(veskrun_level_above_baseline level out_var)
    if(VESKRUN_LEVEL_${level}_FEATURES)
        set(${out_var} ON PARENT_SCOPE)
    else()
        set(${out_var} OFF PARENT_SCOPE)
    endif()
endfunction()

# The package LEVEL ships in: the first chosen level's is plainly veskrun.
function(veskrun_level_package level out_var)
    if(level STREQUAL VESKRUN_FIRST_LEVEL)
        set(${out_var} veskrun PARENT_SCOPE)
    else()
        set(${out_var} veskrun-${level} PARENT_SCOPE)
    endif()
endfunction()

# Writes OUT_DIR/required_level.h: what the program checks before code of LEVEL runs. The
# features are gathered into one mask per CPUID word, so that each word is asked for once.
function(veskrun_write_level_check level out_dir)
    set(words "")
    set(xcr0 0)
    # Adds a feature's bit to the mask of its CPUID word.
    macro(require_feature feature)
        list(GET VESKRUN_FEATURE_${feature} 0 leaf)
        list(GET VESKRUN_FEATURE_${feature} 1 register)
        list(GET VESKRUN_FEATURE_${feature} 2 bit)
        set(word ${leaf}_${register})
        if(NOT word IN_LIST words)
            list(APPEND words ${word})
            set(mask_${word} 0)
        endif()
        math(EXPR mask_${word} "${mask_${word}} | (1 << ${bit})" OUTPUT_FORMAT HEXADECIMAL)
    endmacro()
    veskrun_level_features(${level} features)
    foreach(feature IN LISTS features)
        require_feature(${feature})
        list(GET VESKRUN_FEATURE_${feature} 3 state)
        math(EXPR xcr0 "${xcr0} | ${state}")
    endforeach()
    if(NOT xcr0 EQUAL 0)
        require_feature(xsave) # state components are read with XGETBV, which needs OSXSAVE
    endif()
    math(EXPR xcr0 "${xcr0}" OUTPUT_FORMAT HEXADECIMAL)
    set(rows "")
    foreach(word IN LISTS words)
        string(REPLACE "_" ";" parts ${word})
        list(GET parts 0 leaf)
        list(GET parts 1 register)
        string(APPEND rows " {${leaf}, cpuid_register::${register}, ${mask_${word}}},")
    endforeach()
    string(JOIN " " feature_text ${features})
    file(CONFIGURE OUTPUT ${out_dir}/required_level.h CONTENT "// SPDX-License-Identifier: MIT
// Generated from cmake/levels.cmake for @level@. Do not edit: reconfigure.
// Features: @feature_text@
#pragma once

#define VESKRUN_REQUIRED_LEVEL \"@level@\"
#define VESKRUN_REQUIRED_CPUID@rows@
#define VESKRUN_REQUIRED_XCR0 @xcr0@
" @ONLY)
endfunction()

# Writes FILE: one line per chosen level, "<level> <package> <features...>", for the scripts
# that check packages, measure and compare builds.
function(veskrun_write_level_list file)
    set(text "")
    foreach(level IN LISTS VESKRUN_LEVELS)
        veskrun_level_package(${level} package)
        veskrun_level_features(${level} features)
        string(JOIN " " line ${level} ${package} ${features})
        string(APPEND text "${line}\n")
    endforeach()
    file(WRITE ${file} "${text}")
endfunction()
