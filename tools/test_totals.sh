#!/bin/sh
# SPDX-License-Identifier: MIT
# Counts what one ctest run ran: the GoogleTest cases of every test binary (from the XML reports
# in BUILD/test-reports, one per CTest test, named after it), and every other CTest test as one.
# A CTest test that was skipped as a whole (a processor without the level) counts all its cases
# skipped. Prints "PASSED FAILED SKIPPED".
# Usage: test_totals.sh BUILD CTEST_OUTPUT
set -eu
build=$1 log=$2
passed=0 failed=0 skipped=0
# "  3/14 Test  #3: e2e.x86-64-v4 ......***Skipped   0.01 sec"
results=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) \.*[ *]*\([A-Za-z][A-Za-z ]*[a-z]\) .*/\1 \2/p' "$log")
while read -r name result; do
    [ -n "$name" ] || continue
    report="$build/test-reports/$name.xml"
    if [ -f "$report" ]; then
        set -- $(awk -v whole="$result" '
            /<testcase / { n++; bad = 0; skip = ($0 ~ /result="skipped"/) }
            /<failure/ { bad = 1 }
            /<testcase .*\/>$/ || /<\/testcase>/ { if (whole == "Skipped" || skip) s++; else if (bad) f++; else p++ }
            END { print p + 0, f + 0, s + 0 }' "$report")
        passed=$((passed + $1)) failed=$((failed + $2)) skipped=$((skipped + $3))
    else
        case $result in
        Passed) passed=$((passed + 1)) ;;
        Skipped | "Not Run") skipped=$((skipped + 1)) ;;
        *) failed=$((failed + 1)) ;;
        esac
    fi
done <<EOF_RESULTS
$results
EOF_RESULTS
echo "$passed $failed $skipped"
