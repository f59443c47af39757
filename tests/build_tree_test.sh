#!/bin/sh
# SPDX-License-Identifier: MIT
# The build tree holds exactly one executable named Veskrun per processor level, at
# BUILD/<level>/Veskrun (cpack's own staging area aside).
# Usage: build_tree_test.sh BUILD LEVEL...
set -eu
. "$(dirname "$0")/lib.sh"
build=$1
shift
found=$(find "$build" \( -path "$build/_CPack_Packages" -o -path "$build/packages/_CPack_Packages" \) -prune -o \
    -type f -name Veskrun -perm -u+x -print | sort)
want=$(for level in "$@"; do printf '%s\n' "$build/$level/Veskrun"; done | sort)
[ "$found" = "$want" ] || fail "$(printf 'found:\n%s\nwanted:\n%s' "$found" "$want")"
