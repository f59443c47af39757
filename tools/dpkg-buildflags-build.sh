#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian build itself, from a clean copy of the committed tree (git archive of HEAD): as
# Debian builds, with dpkg-buildflags' flags and CMAKE_BUILD_TYPE=None, the suite run once by
# dh_auto_test; the packages land in OUT_DIR. VESKRUN_CMAKE_OPTIONS, which debian/rules adds to
# the configuration, takes CI's -DVESKRUN_WERROR=ON (warnings as errors) and the like.
# DPKG_BUILDPACKAGE_OPTIONS adds options (-aarmhf -Pcross,nocheck for a cross build, say).
# Usage: tools/dpkg-buildflags-build.sh OUT_DIR
set -eu
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$(dirname "$0")/.."
work=$(mktemp -d /tmp/veskrun-deb.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/veskrun"
git archive --format=tar HEAD | tar -xf - -C "$work/veskrun"
(cd "$work/veskrun" && dpkg-buildpackage -us -uc -b ${DPKG_BUILDPACKAGE_OPTIONS:-})
mv "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes "$out"
