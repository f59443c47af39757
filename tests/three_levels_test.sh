#!/bin/sh
# SPDX-License-Identifier: MIT
# A third level's package, as a packager adds one: in a copy of the tree, debian/control gets a
# stanza for x86-64-v4 (the x86-64-v3 one, renamed), and nothing else is edited; the copy's
# packages, built without their tests, pass the package test, switching between the three
# levels each way.
# Usage: tests/three_levels_test.sh [SOURCE_DIR]     (DEB_BUILD_OPTIONS=nocheck)
set -eu
. "$(dirname "$0")/lib.sh"
source=$(cd "${1:-$(dirname "$0")/..}" && pwd)
need_program dpkg-buildpackage dpkg-dev
mkdir "$scratch/src"
(cd "$source" && tar --exclude=./build --exclude='./obj-*' --exclude=./.git -cf - .) | tar -xf - -C "$scratch/src"
control="$scratch/src/debian/control"
awk 'BEGIN { RS = ""; ORS = "\n\n" } { print } /^Package: veskrun-x86-64-v3\n/ { gsub(/x86-64-v3/, "x86-64-v4"); print }' \
    "$control" >"$scratch/control"
mv "$scratch/control" "$control"
[ "$(grep -c '^Package: veskrun-x86-64-v4$' "$control")" -eq 1 ] || fail "no x86-64-v4 stanza made from debian/control's x86-64-v3"
(cd "$scratch/src" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-parallel=4}" dpkg-buildpackage -us -uc -b >"$scratch/build.log" 2>&1) ||
    { tail -40 "$scratch/build.log" >&2; fail "dpkg-buildpackage of three levels failed"; }
mkdir "$scratch/out"
mv "$scratch"/*.deb "$scratch/out"
"$(dirname "$0")/package_test.sh" "$scratch/out" "$scratch/src"
