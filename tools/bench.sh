#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the release configuration and measures Veskrun's start cost against the yardsticks
# and env, side by side in one run; prints Markdown tables. Arguments go to startcost
# (--samples N, --starts N, --growth-samples N, --no-growth, --no-instructions).
set -eu
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target startcost Veskrun-x86-64-v2 Veskrun-x86-64-v3 >/dev/null
exec build/default/bench/startcost "$@"
