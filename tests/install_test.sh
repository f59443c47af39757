#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build tree into a scratch prefix, plainly and with DESTDIR, runs the installed
# Veskrun against the installed stand-in home, and takes each install away again with the
# uninstall target, which must leave the scratch directory as empty as it found it.
# Usage: install_test.sh BUILD_DIR LEVEL
set -eu
build=$1 level=$2
scratch=$(mktemp -d) # outside the build tree, which holds no other Veskrun
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

check_tree() { # ROOT PREFIX: an installed prefix, and the prefix it was installed for
    [ -x "$1/bin/Veskrun" ] || fail "no $1/bin/Veskrun"
    cmp -s "$1/bin/Veskrun" "$build/$level/Veskrun" || fail "$1/bin/Veskrun is not the $level build"
    [ -f "$1/share/man/man1/Veskrun.1.gz" ] || fail "no manual page under $1/share/man/man1"
    gzip -dc "$1/share/man/man1/Veskrun.1.gz" | grep -q "^\.Pa $2/libexec/veskrun/dry-run" ||
        fail "the manual page does not name the dry-run home under $2"
    [ -x "$1/libexec/veskrun/dry-run/bin/VESK" ] || fail "no stand-in under $1/libexec"
    [ -f "$1/share/bash-completion/completions/Veskrun" ] || fail "no bash completion"
    # Outside /usr, where zsh's own fpath looks for a prefix's functions.
    [ -f "$1/share/zsh/site-functions/_Veskrun" ] || fail "no zsh completion in share/zsh/site-functions"
    [ -f "$1/share/fish/vendor_completions.d/Veskrun.fish" ] || fail "no fish completion"
    files=$(find "$1" -type f | wc -l)
    [ "$files" -eq 10 ] || fail "$1 holds $files files, not 10: $(find "$1" -type f)"
    listed=$(sort "$build/install_manifest.txt" | uniq -d)
    [ -z "$listed" ] || fail "the install manifest lists these more than once: $listed"
}

uninstall() { # SCRATCH_ROOT: what must be empty afterwards
    cmake --build "$build" --target uninstall >"$scratch/uninstall.log" 2>&1 ||
        { cat "$scratch/uninstall.log" >&2; fail "the uninstall target failed"; }
    left=$(find "$1" -mindepth 1)
    [ -z "$left" ] || fail "left after uninstalling: $left"
}

# Where zsh itself looks for the completion of a program installed under /usr/local: the
# directory an install outside /usr uses.
if command -v zsh >/dev/null; then
    zsh -fc 'print -rl -- $fpath' | grep -qx /usr/local/share/zsh/site-functions ||
        fail "zsh does not look in /usr/local/share/zsh/site-functions: $(zsh -fc 'print -rl -- $fpath')"
fi

mkdir "$scratch/prefix"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_tree "$scratch/prefix" "$scratch/prefix"

home="$scratch/prefix/libexec/veskrun/dry-run"
if [ -n "${VESKRUN_EMULATOR:-}" ]; then # the installed stand-in is built for the target
    env -i PATH="$PATH" $VESKRUN_EMULATOR "$scratch/prefix/bin/Veskrun" --version >/dev/null ||
        fail "the installed Veskrun does not run"
else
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
fi
# Installed twice, it still uninstalls whole: the second install created no directory, but the
# first one's are remembered.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
uninstall "$scratch/prefix"

# DESTDIR: the install creates the whole path below it, and the uninstall takes it away.
mkdir "$scratch/destdir"
DESTDIR="$scratch/destdir" cmake --install "$build" --prefix /opt/vesk >/dev/null
check_tree "$scratch/destdir/opt/vesk" /opt/vesk
DESTDIR="$scratch/destdir" uninstall "$scratch/destdir"
# The uninstall takes away only what the last install wrote. After a staged install, the same
# paths under the prefix itself are another install's (a distribution's /usr/bin/Veskrun,
# say): without the DESTDIR, and after a plain install with one, it refuses and removes nothing.
refused() { # ROOT HOW: the uninstall refuses, naming where the last install went and how
    if cmake --build "$build" --target uninstall >"$scratch/uninstall.log" 2>&1; then
        fail "the uninstall ran with another DESTDIR than the install's"
    fi
    # CMake wraps its messages' lines.
    tr -s ' \n' '  ' <"$scratch/uninstall.log" |
        grep -qF "the last install went to $1, $2; run the uninstall $2. Nothing was removed." ||
        { cat "$scratch/uninstall.log" >&2; fail "the uninstall refused without saying why"; }
}
live="$scratch/live"
mkdir -p "$live/bin" "$scratch/stage"
echo theirs >"$live/bin/Veskrun"
DESTDIR="$scratch/stage" cmake --install "$build" --prefix "$live" >/dev/null
refused "$scratch/stage$live" "with DESTDIR=$scratch/stage"
DESTDIR="$scratch/other" refused "$scratch/stage$live" "with DESTDIR=$scratch/stage"
[ "$(cat "$live/bin/Veskrun")" = theirs ] || fail "the uninstall removed a file the install did not write"
check_tree "$scratch/stage$live" "$live"
DESTDIR="$scratch/stage" uninstall "$scratch/stage"
rm -r "$live/bin"
cmake --install "$build" --prefix "$live" >/dev/null
DESTDIR="$scratch/stage" refused "$live" "without DESTDIR"
check_tree "$live" "$live"
uninstall "$scratch/live"
echo "install test: ok"
