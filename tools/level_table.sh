#!/bin/sh
# SPDX-License-Identifier: MIT
# Writes src/level_table.h, the program's copy of the level table, from cmake/levels.txt:
# each feature's CPUID word and bit, and what each level adds. The program gathers the masks
# from it at compile time (src/processor_level.cpp). After an edit of the table, run
#   tools/level_table.sh > src/level_table.h
# and commit both; the level table test fails while they differ.
set -eu
table=$(dirname "$0")/../cmake/levels.txt
cat <<'EOF'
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

EOF
awk '
$1 == "feature" { features = features sprintf("    {\"%s\", %s, cpuid_register::%s, %s, %s},\n", $2, $3, $4, $5, $6) }
$1 == "level" { levels = levels sprintf("    {\"%s\", \"%s\"},\n", $2, $5 == "-" ? "" : $5) }
END {
    printf "// clang-format off\ninline constexpr cpu_feature cpu_features[] = {\n%s};\n\n", features
    printf "inline constexpr cpu_level cpu_levels[] = {\n%s};\n// clang-format on\n", levels
}' "$table"
