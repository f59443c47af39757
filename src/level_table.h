// SPDX-License-Identifier: MIT
// The level table of cmake/levels.txt, written by tools/level_table.sh. Do not edit: edit the
// table and run the script.
#pragma once

enum class cpuid_register { eax, ebx, ecx, edx };

// Where CPUID (sub-leaf 0) reports a feature, and the state components (XCR0 bits) the
// operating system must save for it to be usable.
struct cpu_feature {
    const char* name;
    unsigned leaf;
    cpuid_register reg;
    unsigned bit;
    unsigned long long xcr0;
};

// A level and the features, comma-separated, that it adds to the one before it.
struct cpu_level {
    const char* name;
    const char* adds;
};

// clang-format off
inline constexpr cpu_feature cpu_features[] = {
    {"cx16", 0x1, cpuid_register::ecx, 13, 0},
    {"lahf_lm", 0x80000001, cpuid_register::ecx, 0, 0},
    {"popcnt", 0x1, cpuid_register::ecx, 23, 0},
    {"pni", 0x1, cpuid_register::ecx, 0, 0},
    {"ssse3", 0x1, cpuid_register::ecx, 9, 0},
    {"sse4_1", 0x1, cpuid_register::ecx, 19, 0},
    {"sse4_2", 0x1, cpuid_register::ecx, 20, 0},
    {"avx", 0x1, cpuid_register::ecx, 28, 0x6},
    {"avx2", 0x7, cpuid_register::ebx, 5, 0x6},
    {"bmi1", 0x7, cpuid_register::ebx, 3, 0},
    {"bmi2", 0x7, cpuid_register::ebx, 8, 0},
    {"f16c", 0x1, cpuid_register::ecx, 29, 0x6},
    {"fma", 0x1, cpuid_register::ecx, 12, 0x6},
    {"abm", 0x80000001, cpuid_register::ecx, 5, 0},
    {"movbe", 0x1, cpuid_register::ecx, 22, 0},
    {"xsave", 0x1, cpuid_register::ecx, 27, 0},
    {"avx512f", 0x7, cpuid_register::ebx, 16, 0xe6},
    {"avx512dq", 0x7, cpuid_register::ebx, 17, 0xe6},
    {"avx512cd", 0x7, cpuid_register::ebx, 28, 0xe6},
    {"avx512bw", 0x7, cpuid_register::ebx, 30, 0xe6},
    {"avx512vl", 0x7, cpuid_register::ebx, 31, 0xe6},
};

inline constexpr cpu_level cpu_levels[] = {
    {"x86-64", ""},
    {"x86-64-v2", "cx16,lahf_lm,popcnt,pni,ssse3,sse4_1,sse4_2"},
    {"x86-64-v3", "avx,avx2,bmi1,bmi2,f16c,fma,abm,movbe,xsave"},
    {"x86-64-v4", "avx512f,avx512bw,avx512cd,avx512dq,avx512vl"},
};
// clang-format on
