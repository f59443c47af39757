#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the release configuration and measures Veskrun's start cost against the yardsticks
# and env, side by side in one run; prints Markdown tables. Every level the build is configured
# for is measured, in both linkages. Arguments go to startcost (--samples N, --starts N,
# --growth-samples N, --no-growth, --no-instructions). Needs valgrind for the instruction counts.
#
# The run is pinned to one processor, the last this process may use (VESKRUN_BENCH_CPU chooses
# another), so that the machine's other work disturbs it least.
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target startcost >/dev/null
cpu=${VESKRUN_BENCH_CPU:-$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')}
echo "Pinned to processor $cpu of $(nproc --all)."
exec taskset -c "$cpu" build/default/bench/startcost "$@"
