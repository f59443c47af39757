#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds and tests Veskrun as Debian's own build does: with dpkg-buildflags' CFLAGS, CXXFLAGS,
# CPPFLAGS and LDFLAGS in the environment and CMAKE_BUILD_TYPE=None, so that only they and the
# project's own flags apply. The tests then check that PIE, full RELRO with BIND_NOW and libc
# alone survive them. CMAKE_OPTIONS... are handed to the configuration: CI's
# -DVESKRUN_HOST_BUILD=build/default lets the README build's test programs, which what the flags
# build does not change, test it.
# Usage: tools/dpkg-buildflags-build.sh [CMAKE_OPTIONS...]
set -eu
cd "$(dirname "$0")/.."
eval "$(dpkg-buildflags --export=sh)"
build=build/dpkg-buildflags
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DVESKRUN_BENCH=OFF -DVESKRUN_TEST_CONFIGURE=OFF -DVESKRUN_TEST_COMPILE_OPTIONS=-O0 "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
