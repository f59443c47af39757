#!/bin/sh
# SPDX-License-Identifier: MIT
# A package's install-time processor check (its preinst) against made-up processors:
# /proc/cpuinfo replaced, in a mount namespace of its own, by one with every feature of the
# level, one lacking a feature (each in turn), one with no flags line, an empty one, and none at
# all. A processor it cannot read installs, with a warning, whichever way it is unreadable.
# Usage: preinst_test.sh PREINST PACKAGE LEVEL "FEATURES..."   (tests/package_test.sh runs it for
#   each package of a level above the baseline; it needs root, for the mount namespace; else
#   skipped: 77)
set -eu
. "$(dirname "$0")/lib.sh"
preinst=$1 package=$2 level=$3 features=$4
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
    skip "needs root and a mount namespace of its own (unshare, Debian util-linux)"
fi

# Runs PREINST with ARG (install, upgrade, remove...) on a processor described by CPUINFO (a
# file; "none": no /proc/cpuinfo at all); prints its status, then what it said.
run_on() { # PREINST CPUINFO ARG [VAR=VALUE]
    unshare -m sh -c '
        if [ "$1" = none ]; then mount -t tmpfs none /proc; else mount --bind "$1" /proc/cpuinfo; fi
        shift; exec "$@"' sh "$2" env ${4:-} sh "$1" "$3" >"$scratch/said" 2>&1 && status=0 || status=$?
    echo "$status $(cat "$scratch/said")"
}

refusal() { # FEATURE
    printf '%s\n%s' "$package: this processor lacks $1, so it cannot run Veskrun built for $level;" \
        "$package: install a Veskrun built for a lower level, or set VESKRUN_INSTALL_ANY_CPU=yes"
}

# Lacking any one of the level's features, the processor is refused, for that feature; the
# rows below use the last of these processors.
for lacking in $features; do
    printf 'processor\t: 0\nflags\t\t: fpu %s\n\n' "$(echo " $features " | sed "s/ $lacking / /")" >"$scratch/lacking"
    got=$(run_on "$preinst" "$scratch/lacking" install)
    [ "$got" = "1 $(refusal "$lacking")" ] || fail "$package preinst on a processor lacking $lacking: $got"
done
printf 'processor\t: 0\nflags\t\t: fpu %s\n\n' "$features" >"$scratch/all"
printf 'processor\t: 0\nmodel name\t: no flags here\n\n' >"$scratch/no-flags"
: >"$scratch/empty"
warning="$package: warning: cannot read this processor's features from /proc/cpuinfo, so cannot tell whether it runs Veskrun built for $level; installing"
refusal=$(refusal "$lacking")
for row in "all|install|0 " "all|upgrade|0 " "lacking|install|1 $refusal" "lacking|upgrade|1 $refusal" \
    "lacking|remove|0 " "no-flags|install|0 $warning" "empty|install|0 $warning" "none|install|0 $warning"; do
    file=${row%%|*} rest=${row#*|}
    arg=${rest%%|*} want=${rest#*|}
    [ "$file" = none ] && cpuinfo=none || cpuinfo="$scratch/$file"
    got=$(run_on "$preinst" "$cpuinfo" "$arg")
    [ "$got" = "$want" ] || fail "$package preinst $arg on a processor '$file': got
$got
wanted
$want"
done
got=$(run_on "$preinst" "$scratch/lacking" install VESKRUN_INSTALL_ANY_CPU=yes)
[ "$got" = "0 " ] || fail "$package preinst with VESKRUN_INSTALL_ANY_CPU=yes: $got"
echo "preinst test: $package ok (refuses a processor lacking any of its $(echo $features | wc -w) features)"
