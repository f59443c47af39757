#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build tree into scratch install trees, one row of the table below each (a prefix
# absolute or relative to the current directory, DESTDIR or none, one with ";" in it), twice,
# runs the installed Veskrun against the installed stand-in home, and takes each install away
# again with the uninstall script, which must leave the scratch directory as empty as it found
# it. Then the uninstall's refusals: another DESTDIR than the install's, and a manifest that
# names a file outside the install's directories.
# The build's own install_manifest.txt and install record say what the user's last plain
# install wrote, which the uninstall target takes away: the installs here run a copy of the
# build's install script, which CMake and the record then write beside, and the build's two
# files must be as they were when the test ends.
# Usage: install_test.sh BUILD_DIR LEVEL SOURCE_DIR
#        install_test.sh --sequence LEVEL SOURCE_DIR
#        install_test.sh --remember|--unchanged BUILD_DIR STATE_FILE
# The second form configures and builds scratch copies of the project (GNUInstallDirs'
# defaults, then absolute data and manual directories) and for each plays what a user does:
# install into a "/usr/local" with what Debian puts there, install again, run this test on the
# build, run the build's uninstall target; the "/usr/local" must then be exactly as before.
# The third, run before and after every other test, checks that none changed the build's record
# of the user's install.
set -eu
. "$(dirname "$0")/lib.sh" # $scratch: outside the build tree, which holds no other Veskrun

# `cmake --install` and the uninstall: within a time limit (a walk that never ends is a
# failure, not a hung test) and without CMake's warnings.
quiet() { # LOG COMMAND...: COMMAND must succeed, and warn of nothing
    log=$1
    shift
    if ! timeout 60 "$@" >"$log" 2>&1 </dev/null; then
        cat "$log" >&2
        fail "failed or did not finish within 60 s: $*"
    fi
    if grep -q "CMake Warning" "$log"; then
        cat "$log" >&2
        fail "CMake warned: $*"
    fi
}

# What BUILD's manifest and record say of the user's last install.
recorded() { # BUILD
    for file in install_manifest.txt install_directories.txt; do
        if [ -e "$1/$file" ]; then cksum <"$1/$file"; else echo "no $file"; fi
    done
}
case $1 in
--remember) # BUILD STATE: before the other tests
    recorded "$2" >"$3"
    exit 0
    ;;
--unchanged) # BUILD STATE: after them
    [ "$(recorded "$2")" = "$(cat "$3")" ] ||
        fail "a test changed what $2 records of the user's last install (install_manifest.txt, install_directories.txt)"
    echo "install test: ok"
    exit 0
    ;;
esac

if [ "$1" = --sequence ]; then
    level=$2 source=$3
    # What Debian's /usr/local holds before anything is installed there.
    skeleton="bin etc games include lib man sbin share share/man share/man/man1 src"
    # configuration | its directories, absolute ones in the scratch directory
    while IFS='|' read -r name settings; do
        build="$scratch/$name/build" usr_local="$scratch/$name/usr/local"
        # shellcheck disable=SC2046 # the settings are words
        quiet "$scratch/configure.log" cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF \
            -DVESKRUN_LEVELS="$level" $(echo "$settings" | sed "s|@SCRATCH@|$scratch/$name|g")
        quiet "$scratch/build.log" cmake --build "$build" -j4 --target "Veskrun-$level" vesk-standin
        for dir in $skeleton; do mkdir -p "$usr_local/$dir"; done
        before=$(find "$scratch/$name" ! -path "$build*" | sort)
        quiet "$scratch/install.log" cmake --install "$build" --prefix "$usr_local"
        quiet "$scratch/install.log" cmake --install "$build" --prefix "$usr_local"
        [ -x "$usr_local/bin/Veskrun" ] || fail "$name: the install put no $usr_local/bin/Veskrun"
        "$0" "$build" "$level" "$source" </dev/null || fail "$name: the install test failed on the scratch build"
        quiet "$scratch/uninstall.log" cmake --build "$build" --target uninstall
        after=$(find "$scratch/$name" ! -path "$build*" | sort)
        [ "$after" = "$before" ] || fail "$name: install, install test, uninstall left the install tree changed:
$(printf '%s\n' "$before" >"$scratch/before"; printf '%s\n' "$after" | diff "$scratch/before" - || :)"
    done <<EOF
gnu-directories|
absolute-directories|-DCMAKE_INSTALL_DATAROOTDIR=@SCRATCH@/abs/share -DCMAKE_INSTALL_MANDIR=@SCRATCH@/abs/man
EOF
    echo "install test: ok"
    exit 0
fi

build=$1 level=$2 source=$3

# The directories the build installs into, relative to the prefix or absolute, as the install
# scripts have them.
setting() { sed -n "s/^set($1 \[==\[\(.*\)\]==\])\$/\1/p" "$build/install-settings.cmake"; }
dirs=$(setting VESKRUN_INSTALL_DIRS)
datarootdir=$(setting VESKRUN_INSTALL_DATAROOTDIR)
if [ -z "$dirs" ] || [ -z "$datarootdir" ]; then fail "no install directories in $build/install-settings.cmake"; fi
old_ifs=$IFS
IFS=';'
# shellcheck disable=SC2086 # split at ";"
set -- $dirs
IFS=$old_ifs
bindir=$1 man1dir=$2 homebindir=$3 bashdir=$4 fishdir=$5
full() { # DIR PREFIX: where the install puts DIR
    case $1 in
    /*) echo "$1" ;;
    *) echo "$2/$1" ;;
    esac
}
# An absolute directory is the same for every prefix: without DESTDIR, an install writes into
# it where the user's install is.
absolute_dirs=""
for dir in $bindir $man1dir $homebindir $bashdir $fishdir $datarootdir; do
    case $dir in /*) absolute_dirs="$absolute_dirs $dir" ;; esac
done

recorded_before=$(recorded "$build")

# The copy of the install script (cmake/scripts/install_copy.cmake), beside which CMake writes
# the manifest, and the install rules the record.
copy="$scratch/build"
mkdir "$copy"
cmake -DBUILD="$build" -DCOPY="$copy" -P "$source/cmake/scripts/install_copy.cmake" >"$scratch/copy.log" 2>&1 ||
    { cat "$scratch/copy.log" >&2; fail "no copy of $build/cmake_install.cmake"; }

install() { # DESTDIR PREFIX: installs the build through the copy
    quiet "$scratch/install.log" env DESTDIR="$1" cmake --install "$copy" --prefix "$2"
}
uninstall_log="$scratch/uninstall.log"
uninstall() { # DESTDIR: what the uninstall target runs, for the copy's install
    DESTDIR=$1 timeout 60 cmake -DMANIFEST="$copy/install_manifest.txt" -DDIRECTORIES="$copy/install_directories.txt" \
        -P "$source/cmake/uninstall.cmake" >"$uninstall_log" 2>&1 </dev/null
}

check_tree() { # ROOT PREFIX: an installed prefix under ROOT (DESTDIR), and the prefix it was installed for
    at() { echo "$1$(full "$2" "$3")"; }
    [ -x "$(at "$1" "$bindir" "$2")/Veskrun" ] || fail "no $(at "$1" "$bindir" "$2")/Veskrun"
    cmp -s "$(at "$1" "$bindir" "$2")/Veskrun" "$build/$level/Veskrun" || fail "$1$2: the installed Veskrun is not the $level build"
    page="$(at "$1" "$man1dir" "$2")/Veskrun.1.gz"
    [ -f "$page" ] || fail "no manual page $page"
    gzip -dc "$page" | grep -qF ".Pa $(full "$homebindir" "$2" | sed 's|/bin$||')" ||
        fail "the manual page does not name the dry-run home $(full "$homebindir" "$2")"
    [ -x "$(at "$1" "$homebindir" "$2")/VESK" ] || fail "no stand-in $(at "$1" "$homebindir" "$2")/VESK"
    [ -f "$(at "$1" "$bashdir" "$2")/Veskrun" ] || fail "no bash completion"
    # Outside /usr, where zsh's own fpath looks for a prefix's functions.
    [ -f "$(at "$1" "$datarootdir" "$2")/zsh/site-functions/_Veskrun" ] || fail "no zsh completion in share/zsh/site-functions"
    [ -f "$(at "$1" "$fishdir" "$2")/Veskrun.fish" ] || fail "no fish completion"
    [ -f "$(at "$1" "$datarootdir" "$2")/doc/veskrun/NEWS.md" ] || fail "no NEWS.md"
    files=$(find "$scratch/tree" -type f | wc -l)
    [ "$files" -eq 8 ] || fail "$1$2 holds $files files, not 8: $(find "$scratch/tree" -type f)"
    listed=$(sort "$copy/install_manifest.txt" | uniq -d)
    [ -z "$listed" ] || fail "the install manifest lists these more than once: $listed"
}

# Where zsh itself looks for the completion of a program installed under /usr/local: the
# directory an install outside /usr uses.
if command -v zsh >/dev/null; then
    zsh -fc 'print -rl -- $fpath' | grep -qx /usr/local/share/zsh/site-functions ||
        fail "zsh does not look in /usr/local/share/zsh/site-functions: $(zsh -fc 'print -rl -- $fpath')"
fi

# Each install tree: installed twice (the second install creates no directory, but the first
# one's are remembered), checked, uninstalled from another directory than the install's.
# name | DESTDIR | prefix, both as given to cmake --install in $scratch/tree
ran=""
while IFS='|' read -r name destdir prefix; do
    if [ -z "$destdir" ] && [ -n "$absolute_dirs" ]; then
        echo "install test: $name skipped: without DESTDIR it would write into$absolute_dirs"
        continue
    fi
    mkdir "$scratch/tree"
    (
        cd "$scratch/tree"
        install "$destdir" "$prefix"
        install "$destdir" "$prefix"
    )
    # What the install wrote, in the current directory's terms.
    case $destdir in "" | /*) root=$destdir ;; *) root="$scratch/tree/$destdir" ;; esac
    case $prefix in /*) absolute=$prefix ;; *) absolute="$scratch/tree/$prefix" ;; esac
    check_tree "$root" "$absolute"
    if [ -z "$ran" ] && [ -z "$destdir" ]; then # the installed Veskrun runs, once
        ran=yes
        home=$(full "$homebindir" "$absolute" | sed 's|/bin$||')
        if [ -n "${VESKRUN_EMULATOR:-}" ]; then # the installed stand-in is built for the target
            # shellcheck disable=SC2086 # the emulator's command is words
            env -i PATH="$PATH" $VESKRUN_EMULATOR "$(full "$bindir" "$absolute")/Veskrun" --version >/dev/null ||
                fail "the installed Veskrun does not run"
        else
            got=$(env -i VESKHOME="$home" VESK_SCRIPT_DEFAULT_PACKAGES=vbase "$(full "$bindir" "$absolute")/Veskrun" script.vesk a)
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
    fi
    uninstall "$destdir" || { cat "$uninstall_log" >&2; fail "$name: the uninstall failed"; }
    grep -q "CMake Warning" "$uninstall_log" && { cat "$uninstall_log" >&2; fail "$name: the uninstall warned"; }
    left=$(find "$scratch/tree" -mindepth 1)
    [ -z "$left" ] || fail "$name: left after uninstalling: $left"
    rmdir "$scratch/tree"
done <<EOF
absolute prefix||$scratch/tree/prefix
relative prefix||relprefix
relative DESTDIR, absolute prefix|stage|/opt/vk
DESTDIR with ";" in it|$scratch/tree/st;age|/opt/vk
EOF

# The uninstall takes away only what the last install wrote. After a staged install, the same
# paths under the prefix itself are another install's (a distribution's /usr/bin/Veskrun,
# say): without the DESTDIR, and after a plain install with one, it refuses and removes nothing.
refused() { # DESTDIR MESSAGE: the uninstall refuses, saying MESSAGE
    if uninstall "$1"; then
        fail "the uninstall ran where it should have refused: $2"
    fi
    # CMake wraps its messages' lines.
    tr -s ' \n' '  ' <"$uninstall_log" | grep -qF "$2" ||
        { cat "$uninstall_log" >&2; fail "the uninstall refused without saying: $2"; }
}
if [ -z "$absolute_dirs" ]; then
    live="$scratch/live"
    mkdir -p "$live/bin" "$scratch/stage"
    echo theirs >"$live/bin/Veskrun"
    install "$scratch/stage" "$live"
    how="with DESTDIR=$scratch/stage"
    refused "" "the last install went to $scratch/stage$live, $how; run the uninstall $how. Nothing was removed."
    refused "$scratch/other" "the last install went to $scratch/stage$live, $how; run the uninstall $how. Nothing was removed."
    [ "$(cat "$live/bin/Veskrun")" = theirs ] || fail "the uninstall removed a file the install did not write"
    uninstall "$scratch/stage" || { cat "$uninstall_log" >&2; fail "the uninstall failed"; }
    rm -r "${live:?}/bin"
    install "" "$live"
    refused "$scratch/stage" "the last install went to $live, without DESTDIR; run the uninstall without DESTDIR. Nothing was removed."
    # A manifest line that leaves the prefix by "..": refused, and the file outside stays.
    echo mine >"$scratch/victim"
    printf '\n%s\n' "$live/../victim" >>"$copy/install_manifest.txt"
    refused "" "lists $live/../victim, outside the directories the last install under $live wrote into"
    [ -f "$scratch/victim" ] || fail "the uninstall removed $scratch/victim, outside the prefix"
    [ -x "$live/bin/Veskrun" ] || fail "the uninstall that refused removed $live/bin/Veskrun"
fi

[ "$(recorded "$build")" = "$recorded_before" ] || fail "the test changed what $build records of the last install"
echo "install test: ok"
