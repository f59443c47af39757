#!/bin/sh
# SPDX-License-Identifier: MIT
# The program's copy of the level table (src/level_table.h) is what tools/level_table.sh writes
# from cmake/levels.txt, and every feature a level adds has its CPUID row.
# Usage: level_table_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
"$1/tools/level_table.sh" >"$scratch/level_table.h"
cmp -s "$scratch/level_table.h" "$1/src/level_table.h" ||
    fail "src/level_table.h is not what tools/level_table.sh writes from cmake/levels.txt (run it):
$(diff "$1/src/level_table.h" "$scratch/level_table.h" || :)"
located=$(awk '$1 == "feature" { print $2 }' "$1/cmake/levels.txt")
for feature in $(awk '$1 == "level" && $5 != "-" { print $5 }' "$1/cmake/levels.txt" | tr ',' ' '); do
    echo "$located" | grep -qx "$feature" || fail "cmake/levels.txt: the feature $feature has no feature row"
done
echo "level table test: src/level_table.h is cmake/levels.txt's"
