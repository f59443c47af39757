#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the project twice, from two copies of the source in different directories into
# differently named build directories, with the same SOURCE_DATE_EPOCH, and checks that the
# Veskrun binaries, every package (.deb, the -dbgsym .ddeb, .rpm and its -debuginfo) and the
# source tarball come out byte for byte the same.
set -eu
cd "$(dirname "$0")/.."
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || echo 1700000000)}"
export SOURCE_DATE_EPOCH
scratch=$(mktemp -d /tmp/veskrun-reproducible.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

build_copy() { # SOURCE BUILD
    mkdir -p "$1"
    tar --exclude=./build -cf - . | tar -xf - -C "$1"
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF >/dev/null
    cmake --build "$2" -j4 >/dev/null
    (cd "$2" && cpack -B "$2" >/dev/null 2>&1) # the packages beside the tarball
    cmake --build "$2" --target dist >/dev/null
}
build_copy "$scratch/first/src" "$scratch/first/build"
build_copy "$scratch/second-source-tree/src" "$scratch/second-source-tree/b"

status=0
# Every level's Veskrun (the build's level list), and every package.
binaries=$(cut -d' ' -f1 "$scratch/first/build/levels.txt" | sed 's|$|/Veskrun|')
for file in $binaries $(cd "$scratch/first/build" && ls *.deb *.ddeb *.rpm veskrun-*.tar.gz); do
    a=$(sha256sum <"$scratch/first/build/$file")
    b=$(sha256sum <"$scratch/second-source-tree/b/$file")
    if [ "$a" = "$b" ]; then
        echo "reproducible: $file ${a%% *}"
    else
        echo "reproducible: $file DIFFERS" >&2
        status=1
    fi
done
exit $status
