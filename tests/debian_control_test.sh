#!/bin/sh
# SPDX-License-Identifier: MIT
# debian/control against the tables it follows: each level's stanza names a level of
# cmake/levels.txt (the plain veskrun the baseline, built on every architecture; the others on
# amd64 alone), in the debian preset's order and nothing more; every cross architecture of
# cmake/architectures.txt has its toolchain file and its compiler among the Build-Depends; and
# what the Build-Depends name is in tools/prerequisites.txt, which CI installs.
# Usage: tests/debian_control_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
cd "$1"
control=debian/control
stanza_field() { # PACKAGE FIELD
    awk -v p="$1" -v f="$2" 'BEGIN { RS = "" } $0 ~ "(^|\n)Package: " p "\n" {
        n = split($0, lines, "\n"); for (i = 1; i <= n; i++) if (index(lines[i], f ": ") == 1) print substr(lines[i], length(f) + 3) }' "$control"
}
packages=$(sed -n 's/^Package: //p' "$control" | grep -vx veskrun-dry-run)
levels=""
for package in $packages; do
    if [ "$package" = veskrun ]; then
        level=$(awk '$1 == "level" { print $2; exit }' cmake/levels.txt) arch=any
    else
        level=$(awk -v p="$package" '$1 == "level" && $4 == p { print $2 }' cmake/levels.txt) arch=amd64
        [ -n "$level" ] || fail "$package: no level of cmake/levels.txt is packaged so"
        [ "$(stanza_field "$package" Provides)" = 'veskrun (= ${binary:Version})' ] || fail "$package does not provide veskrun"
    fi
    [ "$(stanza_field "$package" Architecture)" = "$arch" ] || fail "$package: Architecture: $(stanza_field "$package" Architecture), not $arch"
    for field in Conflicts Replaces; do
        [ "$(stanza_field "$package" $field)" = '${veskrun:Others}' ] || fail "$package: $field is not the other levels' (\${veskrun:Others})"
    done
    levels="$levels;$level"
done
preset=$(sed -n 's/.*{"name": "debian", "inherits".*"VESKRUN_LEVELS": "\([^"]*\)".*/\1/p' CMakePresets.json)
[ "${levels#;}" = "$preset" ] || fail "debian/control's levels are ${levels#;}, the debian preset's $preset"

build_depends=$(awk '/^Build-Depends:/ { on = 1; sub(/^Build-Depends:/, "") } on && /^[A-Z]/ && !/^Build-Depends:/ { on = 0 } on' "$control" | tr ',' '\n')
# Each cross architecture: cmake/<its triple>.cmake, and its compiler, for it alone, when cross-building.
for arch in $(awk '!/^#/ && $5 ~ /^cross-/ { print $2 }' cmake/architectures.txt); do
    triple=$(dpkg-architecture -f -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
    [ -f "cmake/$triple.cmake" ] || fail "$arch: no toolchain file cmake/$triple.cmake for debian/rules"
    compiler=$(awk -v a="$arch" '!/^#/ && $2 == a { split($6, p, ","); print p[1] }' cmake/architectures.txt)
    echo "$build_depends" | grep -qx " *$compiler \[$arch\] <cross>" ||
        fail "$arch: Build-Depends has no '$compiler [$arch] <cross>'"
done
prerequisites=$(sed 's/#.*//' tools/prerequisites.txt | tr ' ' '\n')
for name in $(echo "$build_depends" | sed -n 's/^ *\([a-z0-9][a-z0-9.+-]*\).*/\1/p'); do
    [ "$name" = debhelper-compat ] && name=debhelper
    echo "$prerequisites" | grep -qx "$name" || fail "Build-Depends names $name, which tools/prerequisites.txt lacks"
done
echo "debian control test: levels $preset, $(echo "$build_depends" | grep -c .) build dependencies"
