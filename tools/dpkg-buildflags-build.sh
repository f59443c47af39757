#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian build itself: dpkg-buildpackage -us -uc -b, as Debian builds, with dpkg-buildflags'
# flags and CMAKE_BUILD_TYPE=None, the suite run once by dh_auto_test; the packages are moved
# into OUT_DIR. It builds in SOURCE_DIR, a clean tree (CI's fresh clone, whose README build's
# test programs it may take: VESKRUN_HOST_BUILD), or by default in a copy of the committed tree
# (git archive of HEAD). VESKRUN_CMAKE_OPTIONS, which debian/rules adds to the configuration,
# takes CI's -DVESKRUN_WERROR=ON (warnings as errors) and the like; DPKG_BUILDPACKAGE_OPTIONS
# adds options to dpkg-buildpackage (-aarmhf -Pcross,nocheck for a cross build, say).
# Usage: tools/dpkg-buildflags-build.sh OUT_DIR [SOURCE_DIR]
set -eu
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
if [ -n "${2:-}" ]; then
    source=$(cd "$2" && pwd)
else
    work=$(mktemp -d /tmp/veskrun-deb.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    source=$work/veskrun
    mkdir "$source"
    git archive --format=tar HEAD | tar -xf - -C "$source"
fi
(cd "$source" && dpkg-buildpackage -us -uc -b ${DPKG_BUILDPACKAGE_OPTIONS:-})
# dpkg-buildpackage writes beside the tree: the packages its .changes lists, and the .changes.
changes=$(ls -t "$source"/../veskrun_*.changes | head -1)
for file in $(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]* [0-9]* [^ ]* [^ ]* //p' "$changes"); do
    mv "$source/../$file" "$out/"
done
mv "$changes" "$out/"
