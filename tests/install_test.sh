#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build tree into a scratch prefix, plainly and with DESTDIR, runs the installed
# Veskrun against the installed stand-in home, and uninstalls it by its install manifest.
# Usage: install_test.sh BUILD_DIR LEVEL
set -eu
build=$1 level=$2
scratch=$(mktemp -d) # outside the build tree, which holds no other Veskrun
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

check_tree() { # ROOT: an installed prefix
    [ -x "$1/bin/Veskrun" ] || fail "no $1/bin/Veskrun"
    cmp -s "$1/bin/Veskrun" "$build/$level/Veskrun" || fail "$1/bin/Veskrun is not the $level build"
    [ -f "$1/share/man/man1/Veskrun.1.gz" ] || fail "no manual page under $1/share/man/man1"
    gzip -dc "$1/share/man/man1/Veskrun.1.gz" | grep -q "^\.Pa $2/libexec/veskrun/dry-run" ||
        fail "the manual page does not name the dry-run home under $2"
    [ -x "$1/libexec/veskrun/dry-run/bin/VESK" ] || fail "no stand-in under $1/libexec"
    [ -f "$1/share/bash-completion/completions/Veskrun" ] || fail "no bash completion"
    others=$(find "$1" -type f | wc -l)
    [ "$others" -eq 10 ] || fail "$1 holds $others files, not 10: $(find "$1" -type f)"
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_tree "$scratch/prefix" "$scratch/prefix"

home="$scratch/prefix/libexec/veskrun/dry-run"
if [ -n "${VESKRUN_EMULATOR:-}" ]; then # the installed stand-in is built for the target
    env -i $VESKRUN_EMULATOR "$scratch/prefix/bin/Veskrun" --version >/dev/null || fail "the installed Veskrun does not run"
    echo "install test: ok (run through the emulator for its version only)"
    exit 0
fi
got=$(env -i VESKHOME="$home" VESK_SCRIPT_DEFAULT_PACKAGES=vbase "$scratch/prefix/bin/Veskrun" script.vesk a)
want="The VESK launcher stand-in was started with 6 arguments:
  argv[0] = '$home/bin/VESK'
  argv[1] = '--no-echo'
  argv[2] = '--no-restore'
  argv[3] = '--file=script.vesk'
  argv[4] = '--args'
  argv[5] = 'a'
and these VESK variables in its environment:
  VESKHOME='$home'
  VESK_SCRIPT_DEFAULT_PACKAGES='vbase'
  VESK_DEFAULT_PACKAGES='vbase'"
[ "$got" = "$want" ] || fail "the installed Veskrun ran wrong:
$got"

# Uninstalling: every file the install wrote is in its manifest.
xargs rm -f <"$build/install_manifest.txt"
left=$(find "$scratch/prefix" -type f)
[ -z "$left" ] || fail "files left after removing the install manifest's: $left"

DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /opt/vesk >/dev/null
check_tree "$scratch/destdir/opt/vesk" /opt/vesk
echo "install test: ok"
