#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets and runs each for SECONDS (default 60) from a scratch copy of
# the committed seed corpus, plus every saved regression input. A failing input is written to
# build/fuzz/artifacts/; copy it into fuzz/regressions/<target>/ so every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"
for target in split translate; do
    work=$(mktemp -d)
    cp fuzz/corpus/$target/* "$work/"
    echo "fuzz: $target for ${seconds}s"
    status=0
    build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$work" fuzz/regressions/$target >"$work.log" 2>&1 || status=$?
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)|ERROR|property violated|SUMMARY' "$work.log" || true
    echo "fuzz: $target corpus now $(ls "$work" | wc -l) inputs"
    rm -rf "$work" "$work.log"
    if [ "$status" -ne 0 ]; then
        echo "fuzz: $target failed (status $status); the input is in $artifacts" >&2
        exit 1
    fi
done
