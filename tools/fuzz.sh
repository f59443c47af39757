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
# The targets side by side, each on a processor of its own where there are two: the same
# fuzzing time each, in half the wall-clock time.
fuzz() { # TARGET
    local target=$1 work status=0
    work=$(mktemp -d)
    cp fuzz/corpus/$target/* "$work/"
    build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$work" fuzz/regressions/$target >"$work.log" 2>&1 || status=$?
    {
        echo "fuzz: $target for ${seconds}s"
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)|ERROR|property violated|SUMMARY' "$work.log" || true
        echo "fuzz: $target corpus now $(ls "$work" | wc -l) inputs"
    } >"$work.report"
    cat "$work.report"
    rm -rf "$work" "$work.log" "$work.report"
    if [ "$status" -ne 0 ]; then
        echo "fuzz: $target failed (status $status); the input is in $artifacts" >&2
        return 1
    fi
}
pids=()
for target in split translate; do
    fuzz "$target" &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
exit "$failed"
