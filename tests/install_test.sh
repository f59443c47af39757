#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs a build's level and its documents, the components a plain `cmake --install` takes,
# into scratch trees, one row of the table below each (a prefix absolute or relative to the
# current directory, DESTDIR or none, paths with blanks, ";", a leading "~" and a
# non-ASCII letter), twice; checks that each tree holds the files a plain install puts there,
# runs the installed Veskrun against the installed stand-in home, and removes the files again
# by the README's uninstall line, from the components' manifests. Installing components leaves
# the build's install_manifest.txt, which lists the user's own last plain install, as it was.
# Usage: install_test.sh BUILD_DIR LEVEL SOURCE_DIR
#        install_test.sh --plain LEVEL SOURCE_DIR
# The second form configures and builds scratch copies of the project (GNUInstallDirs'
# defaults, then absolute data and manual directories) and for each plays what a user does:
# a plain install into a "/usr/local" with what Debian puts there, again, then the README's
# uninstall line; the "/usr/local" must then hold the files it held before. CMAKE_INSTALL_DOCDIR
# given, the documents go there.
set -eu
. "$(dirname "$0")/lib.sh" # $scratch: outside the build tree, which holds no other Veskrun

quiet() { # LOG COMMAND...: COMMAND must succeed within 60 s, and warn of nothing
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
# The README's line, run in the directory that holds build/default, with MANIFEST for
# build/default/install_manifest.txt.
readme_uninstall() { # DIR MANIFEST
    line=$(grep -m1 "^xargs -d '\\\\n' rm -f < build/default/install_manifest.txt\$" "$source/README.md") ||
        fail "the README has no line 'xargs -d '\\n' rm -f < build/default/install_manifest.txt'"
    mkdir -p "$1/build/default"
    [ "$2" = "$1/build/default/install_manifest.txt" ] || cp "$2" "$1/build/default/install_manifest.txt"
    (cd "$1" && sh -c "$line") || fail "the README's uninstall line failed"
}

if [ "$1" = --plain ]; then
    level=$2 source=$3
    # What Debian's /usr/local holds before anything is installed there.
    skeleton="bin etc games include lib man sbin share share/man share/man/man1 src"
    # configuration | its directories, absolute ones in the scratch directory | a file it installs
    while IFS='|' read -r name settings file; do
        top="$scratch/$name" usr_local="$scratch/$name/usr/lôcal"
        build="$top/build/default"
        # shellcheck disable=SC2046 # the settings are words
        quiet "$scratch/configure.log" cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF \
            -DVESKRUN_LEVELS="$level" -DCMAKE_INSTALL_PREFIX="$usr_local" $(echo "$settings" | sed "s|@SCRATCH@|$top|g")
        quiet "$scratch/build.log" cmake --build "$build" -j4 --target "Veskrun-$level" vesk-standin
        for dir in $skeleton; do mkdir -p "$usr_local/$dir"; done
        echo theirs >"$usr_local/bin/other"
        before=$(find "$top" -type f ! -path "$top/build/*" | sort)
        quiet "$scratch/install.log" cmake --install "$build"
        quiet "$scratch/install.log" cmake --install "$build"
        file=$(echo "$file" | sed "s|@SCRATCH@|$top|g")
        [ -f "$file" ] || fail "$name: the install put no $file"
        [ "$(grep -c '' "$build/install_manifest.txt")" -eq 9 ] ||
            fail "$name: the manifest does not list 9 files: $(cat "$build/install_manifest.txt")"
        readme_uninstall "$top" "$build/install_manifest.txt"
        after=$(find "$top" -type f ! -path "$top/build/*" | sort)
        [ "$after" = "$before" ] || fail "$name: install, install, uninstall left other files:
$(printf '%s\n' "$before" >"$scratch/before"; printf '%s\n' "$after" | diff "$scratch/before" - || :)"
    done <<EOF
gnu-directories||@SCRATCH@/usr/lôcal/bin/Veskrun
absolute-directories|-DCMAKE_INSTALL_DATAROOTDIR=@SCRATCH@/abs/share -DCMAKE_INSTALL_MANDIR=@SCRATCH@/abs/man -DCMAKE_INSTALL_DOCDIR=@SCRATCH@/abs/doc|@SCRATCH@/abs/doc/NEWS.md
EOF
    echo "install test: ok"
    exit 0
fi

build=$(cd "$1" && pwd) level=$2 source=$3
if grep -Eq '^CMAKE_INSTALL_(BIN|LIBEXEC|DATAROOT|DATA|MAN|DOC)DIR:PATH=/' "$build/CMakeCache.txt"; then
    skip "$build has absolute install directories, which every prefix shares (the --plain form tries them)"
fi
manifests="$build/install_manifest_$level.txt $build/install_manifest_dry-run.txt $build/install_manifest_doc.txt"
users() { cksum "$build/install_manifest.txt" 2>/dev/null || echo none; } # the user's last plain install
users_before=$(users)
install() { # DESTDIR PREFIX
    for component in "$level" dry-run doc; do
        quiet "$scratch/install.log" env DESTDIR="$1" cmake --install "$build" --component "$component" --prefix "$2"
    done
}
# What a plain install of a build with GNUInstallDirs' defaults puts under its prefix. zsh's
# directory is chosen by the prefix the build was configured with (a distribution's /usr: its
# vendor directory), not the one an install gives.
case $(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt") in
/usr) zsh_dir=vendor-completions ;;
*) zsh_dir=site-functions ;;
esac
expected="bin/Veskrun
libexec/veskrun/dry-run/bin/VESK
share/bash-completion/completions/Veskrun
share/doc/Veskrun/LICENSE
share/doc/Veskrun/NEWS.md
share/doc/Veskrun/README.md
share/fish/vendor_completions.d/Veskrun.fish
share/man/man1/Veskrun.1
share/zsh/$zsh_dir/_Veskrun"

# Where zsh itself looks for the completion of a program installed under /usr/local: the
# directory an install outside /usr uses.
if command -v zsh >/dev/null; then
    zsh -fc 'print -rl -- $fpath' | grep -qx /usr/local/share/zsh/site-functions ||
        fail "zsh does not look in /usr/local/share/zsh/site-functions: $(zsh -fc 'print -rl -- $fpath')"
fi

# name | DESTDIR | prefix, both as given to cmake --install in $scratch/tree
ran=""
while IFS='|' read -r name destdir prefix; do
    mkdir "$scratch/tree"
    (
        cd "$scratch/tree"
        install "$destdir" "$prefix"
        install "$destdir" "$prefix"
    )
    # What the install wrote, in the current directory's terms.
    case $destdir in "" | /*) root=$destdir ;; *) root="$scratch/tree/$destdir" ;; esac
    case $prefix in /*) absolute=$prefix ;; *) absolute="$scratch/tree/$prefix" ;; esac
    got=$(cd "$root$absolute" && find . -type f | sed 's|^\./||' | sort)
    [ "$got" = "$expected" ] || fail "$name: $root$absolute holds:
$got"
    [ "$(find "$scratch/tree" -type f | wc -l)" -eq 9 ] || fail "$name: files outside $root$absolute: $(find "$scratch/tree" -type f)"
    cmp -s "$root$absolute/bin/Veskrun" "$build/$level/Veskrun" || fail "$name: the installed Veskrun is not the $level build"
    cmp -s "$root$absolute/share/man/man1/Veskrun.1" "$build/doc/Veskrun.1" || fail "$name: the installed page is not the build's"
    if [ -z "$ran" ]; then # the installed Veskrun runs, once (the stand-in writes other letters escaped)
        ran=yes
        home="$absolute/libexec/veskrun/dry-run"
        if [ -n "${VESKRUN_EMULATOR:-}" ]; then # the installed stand-in is built for the target
            # shellcheck disable=SC2086 # the emulator's command is words
            env -i PATH="$PATH" $VESKRUN_EMULATOR "$absolute/bin/Veskrun" --version >/dev/null ||
                fail "the installed Veskrun does not run"
        else
            got=$(env -i VESKHOME="$home" VESK_SCRIPT_DEFAULT_PACKAGES=vbase "$absolute/bin/Veskrun" script.vesk a)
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
    # The manifests list the paths without DESTDIR, and end without a newline.
    for manifest in $manifests; do
        while IFS= read -r file || [ -n "$file" ]; do printf '%s\n' "$root$file"; done <"$manifest"
    done >"$scratch/manifest"
    readme_uninstall "$scratch/uninstall" "$scratch/manifest"
    left=$(find "$scratch/tree" -type f)
    [ -z "$left" ] || fail "$name: left after uninstalling: $left"
    rm -r "$scratch/tree"
done <<EOF
relative prefix||relprefix
absolute prefix with a blank and a non-ASCII letter||$scratch/tree/pré fix
relative DESTDIR, absolute prefix|stage|/opt/vk
DESTDIR with ";", a leading "~" and a non-ASCII letter|~st;agé|/opt/vk
EOF
[ "$(users)" = "$users_before" ] || fail "the installs changed $build/install_manifest.txt, the user's"
echo "install test: ok"
