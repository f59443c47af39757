#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the project twice, from two copies of the source in different directories into
# differently named build directories, with the same SOURCE_DATE_EPOCH, and checks that the
# Veskrun binaries, every package (.deb, the -dbgsym .ddeb, .rpm and its -debuginfo) and the
# source tarball come out byte for byte the same.
# Usage: tools/reproducible.sh [BUILD PACKAGES]
# Given a Release build of this tree (BUILD, e.g. build/debian) that was built and packed into
# PACKAGES (e.g. build/debian/packages, the package workflow's) with the SOURCE_DATE_EPOCH of
# this run, that build is the first of the two (its dist target made here), and only the second
# is made, from a copy of the source elsewhere, with the first's levels.
set -eu
cd "$(dirname "$0")/.."
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct 2>/dev/null || echo 1700000000)}"
export SOURCE_DATE_EPOCH
scratch=$(mktemp -d /tmp/veskrun-reproducible.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

build_copy() { # SOURCE BUILD [CMAKE_OPTIONS...]
    mkdir -p "$1"
    tar --exclude=./build -cf - . | tar -xf - -C "$1"
    source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF "$@" >/dev/null
    set -- "$source" "$build"
    cmake --build "$2" -j4 >/dev/null
    (cd "$2" && cpack -B "$2" >/dev/null 2>&1) # the packages beside the tarball
    cmake --build "$2" --target dist >/dev/null
}
if [ $# -ge 2 ]; then
    first=$1 first_packages=$2
    [ -f "$first/CMakeCache.txt" ] || { echo "reproducible: $first is no build" >&2; exit 2; }
    grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Release$' "$first/CMakeCache.txt" ||
        { echo "reproducible: $first is not a Release build" >&2; exit 2; }
    cmake --build "$first" --target dist >/dev/null
    levels=$(sed -n 's/^VESKRUN_LEVELS:[A-Z]*=//p' "$first/CMakeCache.txt")
else
    first=$scratch/first/build first_packages=$first
    build_copy "$scratch/first/src" "$first"
    levels=$(sed -n 's/^VESKRUN_LEVELS:[A-Z]*=//p' "$first/CMakeCache.txt")
fi
build_copy "$scratch/second-source-tree/src" "$scratch/second-source-tree/b" "-DVESKRUN_LEVELS=$levels"

status=0
# Every level's Veskrun (the build's level list), and every package.
second=$scratch/second-source-tree/b
compare() { # FIRST SECOND NAME
    a=$(sha256sum <"$1")
    b=$(sha256sum <"$2")
    if [ "$a" = "$b" ]; then
        echo "reproducible: $3 ${a%% *}"
    else
        echo "reproducible: $3 DIFFERS" >&2
        status=1
    fi
}
for file in $(cut -d' ' -f1 "$first/levels.txt" | sed 's|$|/Veskrun|') $(cd "$first" && ls veskrun-*.tar.gz); do
    compare "$first/$file" "$second/$file" "$file"
done
packages=$(cd "$second" && ls *.deb *.ddeb *.rpm)
[ "$(cd "$first_packages" && ls *.deb *.ddeb *.rpm)" = "$packages" ] ||
    { echo "reproducible: $first_packages holds other packages than $packages" >&2; status=1; }
for file in $packages; do
    compare "$first_packages/$file" "$second/$file" "$file"
done
exit $status
