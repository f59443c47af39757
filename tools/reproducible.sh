#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian packages twice from the committed tree (HEAD), by dpkg-buildpackage in two copies
# at different paths, with the same SOURCE_DATE_EPOCH (the last commit's time unless set), and
# compared byte for byte: every .deb, the -dbgsym packages included. The tests are left out
# (nocheck): they change nothing that is packaged, and the package build runs them.
# Usage: tools/reproducible.sh
set -eu
cd "$(dirname "$0")/.."
: "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
scratch=$(mktemp -d /tmp/veskrun-reproducible.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for copy in first second/deeper; do
    DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" tools/dpkg-buildflags-build.sh "$scratch/$copy" >"$scratch/build.log" 2>&1 ||
        { tail -30 "$scratch/build.log" >&2; echo "reproducible: dpkg-buildpackage failed" >&2; exit 1; }
done
status=0
packages=$(cd "$scratch/second/deeper" && ls *.deb)
[ "$(cd "$scratch/first" && ls *.deb)" = "$packages" ] ||
    { echo "reproducible: the two builds made other packages: $(ls "$scratch/first") and $packages" >&2; status=1; }
for file in $packages; do
    if cmp -s "$scratch/first/$file" "$scratch/second/deeper/$file"; then
        echo "reproducible: $file $(sha256sum <"$scratch/first/$file" | cut -d' ' -f1)"
    else
        echo "reproducible: $file DIFFERS" >&2
        status=1
    fi
done
exit $status
