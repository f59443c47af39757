#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the packages of a build tree as a packager would (cpack: .deb with -dbgsym, and .rpm,
# one of each per processor level), lets lintian and rpmlint judge them, checks their fields and
# contents, unpacks each into a scratch root and runs the Veskrun inside it against the packaged
# stand-in.
# Usage: package_test.sh BUILD_DIR     (VESKRUN_EMULATOR: how to run the build's programs)
set -eu
build=$1
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
levels=$(sed -n 's/^VESKRUN_LEVELS:STRING=//p' "$build/CMakeCache.txt" | tr ';' ' ')
first_level=${levels%% *}
version="$(sed -n 's/^VERSION_MAJOR:STRING=//p' "$build/CMakeCache.txt").$(sed -n 's/^VERSION_MINOR:STRING=//p' "$build/CMakeCache.txt")"
emulator=${VESKRUN_EMULATOR:-}
scratch=$(mktemp -d) # outside the build tree, which holds no other Veskrun
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }
count() { set -- $1; [ -e "$1" ] && echo $# || echo 0; }
build_id() { readelf -n "$1" | sed -n 's/.*Build ID: //p'; }

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
n=$(echo $levels | wc -w)
[ "$(count "$scratch/out/*.deb")" -eq "$n" ] || fail "expected $n .deb packages: $(ls "$scratch/out")"
[ "$(count "$scratch/out/*-dbgsym_*.ddeb")" -eq "$n" ] || fail "expected $n -dbgsym packages: $(ls "$scratch/out")"
[ "$(count "$scratch/out/*.rpm")" -eq "$n" ] || fail "expected $n .rpm packages: $(ls "$scratch/out")"

# The referees: no error and no warning from lintian, no error from rpmlint.
if command -v lintian >/dev/null; then
    tags=$(lintian --allow-root "$scratch"/out/*.deb 2>&1 | grep -E '^[EW]: ' || true)
    [ -z "$tags" ] || fail "lintian: $tags"
else
    echo "package test: lintian not installed (Debian package lintian); not judged"
fi
if command -v rpmlint >/dev/null; then
    rpmlint -r "$source_dir/packaging/rpmlintrc" "$scratch"/out/*.rpm >"$scratch/rpmlint.log" 2>&1 ||
        { cat "$scratch/rpmlint.log" >&2; fail "rpmlint found errors"; }
else
    echo "package test: rpmlint not installed (Debian package rpmlint); not judged"
fi

# Runs an unpacked root's Veskrun against its own dry-run home. Under an emulator the packaged
# stand-in, built for the target, cannot be started, so only the version is asked for.
run_unpacked() { # ROOT NAME
    home="$1/usr/libexec/veskrun/dry-run"
    if [ -n "$emulator" ]; then
        got=$(env -i $emulator "$1/usr/bin/Veskrun" --version)
        [ "$got" = "Veskrun (VESK) version $version (2022-04-22)" ] || fail "$2: the unpacked Veskrun ran wrong: $got"
        return
    fi
    got=$(env -i VESKHOME="$home" "$1/usr/bin/Veskrun" --vanilla -e 'x <- 1' 'two words')
    want="The VESK launcher stand-in was started with 8 arguments:
  argv[0] = '$home/bin/VESK'
  argv[1] = '--no-echo'
  argv[2] = '--no-restore'
  argv[3] = '--vanilla'
  argv[4] = '-e'
  argv[5] = 'x <- 1'
  argv[6] = '--args'
  argv[7] = 'two words'
and these VESK variables in its environment:
  VESKHOME='$home'"
    [ "$got" = "$want" ] || fail "$2: the unpacked Veskrun ran wrong:
$got"
}

# Checks what an unpacked root holds for LEVEL's package.
check_root() { # ROOT NAME LEVEL PACKAGE
    [ "$(build_id "$1/usr/bin/Veskrun")" = "$(build_id "$build/$3/Veskrun")" ] ||
        fail "$2: /usr/bin/Veskrun is not the $3 build"
    file -b "$1/usr/bin/Veskrun" | grep -q ', stripped' || fail "$2: /usr/bin/Veskrun is not stripped"
    manual="$1/usr/share/man/man1/Veskrun.1.gz"
    # gzip -n: no file name flag (bit 3 of byte 3) and no time stamp (bytes 4 to 7).
    [ "$(od -An -tx1 -j3 -N5 "$manual" | tr -d ' ')" = 0000000000 ] || fail "$2: manual page not compressed with gzip -9n"
    gzip -dc "$manual" | grep -q '^\.Pa /usr/libexec/veskrun/dry-run' || fail "$2: the manual page does not name /usr/libexec/veskrun/dry-run"
    for f in copyright changelog.gz LICENSE; do
        [ -f "$1/usr/share/doc/$4/$f" ] || fail "$2: no /usr/share/doc/$4/$f"
    done
    for f in bash-completion/completions/Veskrun zsh/vendor-completions/_Veskrun fish/vendor_completions.d/Veskrun.fish; do
        [ -f "$1/usr/share/$f" ] || fail "$2: no /usr/share/$f"
    done
    [ -x "$1/usr/libexec/veskrun/dry-run/bin/VESK" ] || fail "$2: no stand-in launcher"
    if [ "$3" = x86-64-v3 ] && ! grep -m1 '^flags' /proc/cpuinfo | grep -qw avx2; then
        echo "package test: $2 unpacked and checked; not run, this processor lacks x86-64-v3"
        return
    fi
    run_unpacked "$1" "$2"
}

for level in $levels; do
    if [ "$level" = "$first_level" ]; then package=veskrun; else package=veskrun-$level; fi
    others=$(for l in $levels; do [ "$l" = "$level" ] || { [ "$l" = "$first_level" ] && echo veskrun || echo "veskrun-$l"; }; done)

    deb=$(ls "$scratch"/out/${package}_*.deb)
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Version)" = "$version" ] || fail "$package.deb: version $(field Version)"
    case $(field Depends) in *libc6*) ;; *) fail "$package.deb: dependencies not worked out: '$(field Depends)'" ;; esac
    for other in $others; do
        case $(field Conflicts) in *"$other"*) ;; *) fail "$package.deb: does not conflict with $other" ;; esac
    done
    [ "$(field Description | wc -l)" -gt 3 ] || fail "$package.deb: no real description"
    root="$scratch/deb-$package"
    dpkg-deb -x "$deb" "$root"
    check_root "$root" "$package.deb" "$level" "$package"
    dbgsym="$scratch/dbgsym-$package"
    ddeb=$(ls "$scratch"/out/${package}-dbgsym_*.ddeb)
    dpkg-deb -x "$ddeb" "$dbgsym"
    (cd "$dbgsym" && dpkg-deb --ctrl-tarfile "$ddeb" | tar -xO ./md5sums | md5sum -c --quiet) ||
        fail "$package-dbgsym: its md5sums do not match its files"
    id=$(build_id "$build/$level/Veskrun")
    [ -f "$dbgsym/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" ] ||
        fail "$package-dbgsym: no debug symbols for the Veskrun of build id $id"

    rpm=$(ls "$scratch"/out/${package}-$version-*.rpm)
    [ "$(rpm -qp --qf '%{LICENSE}' "$rpm" 2>/dev/null)" = MIT ] || fail "$package.rpm: licence is not MIT"
    for other in $others; do
        rpm -qp --conflicts "$rpm" 2>/dev/null | grep -qx "$other" || fail "$package.rpm: does not conflict with $other"
    done
    rpm -qp --requires "$rpm" 2>/dev/null | grep -q 'libc.so.6' || fail "$package.rpm: requirements not worked out"
    root="$scratch/rpm-$package"
    mkdir -p "$root"
    (cd "$root" && rpm2cpio "$rpm" | cpio -idm --quiet)
    check_root "$root" "$package.rpm" "$level" "$package"
    echo "package test: $package ok"
done
