#!/bin/sh
# Builds the Debian packages of a build tree, checks their control fields and contents, unpacks
# each into a scratch root and runs the Veskrun inside it against the packaged stand-in.
# Usage: package_test.sh BUILD_DIR
set -eu
build=$1
scratch=$(mktemp -d) # outside the build tree, which holds no other Veskrun
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

has_v3() {
    flags=$(grep -m1 '^flags' /proc/cpuinfo)
    for f in avx avx2 bmi1 bmi2 f16c fma abm movbe xsave; do
        case " $flags " in *" $f "*) ;; *) return 1 ;; esac
    done
}

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
count=$(ls "$scratch"/out/*.deb | wc -l)
[ "$count" -eq 2 ] || fail "expected 2 packages, got $count"

for deb in "$scratch"/out/*.deb; do
    package=$(dpkg-deb -f "$deb" Package)
    case $package in
        veskrun) level=x86-64-v2 other=veskrun-x86-64-v3 ;;
        veskrun-x86-64-v3) level=x86-64-v3 other=veskrun ;;
        *) fail "unexpected package $package" ;;
    esac
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Architecture)" = amd64 ] || fail "$package: architecture $(field Architecture)"
    [ "$(field Version)" = "$(sed -n 's/^VERSION_MAJOR:STRING=//p' "$build/CMakeCache.txt").$(sed -n 's/^VERSION_MINOR:STRING=//p' "$build/CMakeCache.txt")" ] ||
        fail "$package: version $(field Version)"
    case $(field Maintainer) in *@*) ;; *) fail "$package: no maintainer" ;; esac
    case $(field Depends) in *libc6*) ;; *) fail "$package: dependencies not worked out: '$(field Depends)'" ;; esac
    case $(field Conflicts) in *"$other"*) ;; *) fail "$package: does not conflict with $other" ;; esac
    [ "$(field Description | wc -l)" -gt 3 ] || fail "$package: no real description"

    root="$scratch/root-$package"
    dpkg-deb -x "$deb" "$root"
    cmp -s "$root/usr/bin/Veskrun" "$build/$level/Veskrun" || fail "$package: /usr/bin/Veskrun is not the $level build"
    manual="$root/usr/share/man/man1/Veskrun.1.gz"
    gzip -t "$manual" || fail "$package: manual page not compressed"
    # gzip -n: no file name flag (bit 3 of byte 3) and no time stamp (bytes 4 to 7).
    [ "$(od -An -tx1 -j3 -N5 "$manual" | tr -d ' ')" = 0000000000 ] ||
        fail "$package: manual page compressed with a name or time stamp (not gzip -n)"
    [ -x "$root/usr/libexec/veskrun/dry-run/bin/VESK" ] || fail "$package: no stand-in launcher"

    if [ "$level" = x86-64-v3 ] && ! has_v3; then
        echo "package test: $package unpacked and checked; not run, this processor lacks x86-64-v3"
        continue
    fi
    home="$root/usr/libexec/veskrun/dry-run"
    got=$(env -i VESKHOME="$home" "$root/usr/bin/Veskrun" --vanilla -e 'x <- 1' 'two words')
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
    [ "$got" = "$want" ] || fail "$package: the unpacked Veskrun ran wrong:
$got"
    echo "package test: $package ok"
done
