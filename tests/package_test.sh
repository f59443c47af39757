#!/bin/sh
# SPDX-License-Identifier: MIT
# The Debian packages that `dpkg-buildpackage -b` wrote into DIR, as a user meets them: lintian
# -I --pedantic finds no error and no warning; their fields (version, architecture, the C
# library's version, the relations between the levels), the preinst's processor check, the
# files each holds and the -dbgsym's debug symbols; each unpacked and run against its own
# stand-in. Then, natively and as root, each level's pair installed into a scratch dpkg
# database and root and another level's put in its place, with dpkg and with apt: no level's
# -dbgsym is ever left beside another level's program, and dpkg either switches with nothing
# left half-done or refuses and leaves the system as it was.
# Usage: tests/package_test.sh DIR [SOURCE_DIR]
#   SOURCE_DIR: the tree built (default: this one), whose debian/ and cmake/levels.txt say what
#   the packages must be.
set -eu
. "$(dirname "$0")/lib.sh"
out=$(cd "$1" && pwd)
source=$(cd "${2:-$(dirname "$0")/..}" && pwd)
need_program dpkg-deb dpkg
need_program lintian
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
contact=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
homepage=$(sed -n 's/^Homepage: //p' "$source/debian/control")
build_id() { readelf -n "$1" | sed -n 's/.*Build ID: //p'; }

# The packages DIR holds: one architecture's, each beside its -dbgsym.
programs=$(cd "$out" && ls *.deb | grep -v -- '-dbgsym_' | sed 's/_.*//')
[ -n "$programs" ] || fail "no packages in $out"
arch=$(cd "$out" && ls *.deb | sed 's/.*_\(.*\)\.deb$/\1/' | sort -u)
[ "$(echo "$arch" | wc -l)" -eq 1 ] || fail "$out holds packages of several architectures: $(echo $arch)"
deb() { echo "$out/${1}_${version}_$arch.deb"; }
for package in $programs; do
    [ -f "$(deb "$package-dbgsym")" ] || fail "$package has no -dbgsym package"
done
# The stanzas of debian/control that build for this architecture, in their order.
want=$(cd "$source" && dpkg-architecture -f -a"$arch" -c dh_listpackages 2>/dev/null)
[ "$(echo "$programs" | sort)" = "$(echo "$want" | sort)" ] ||
    fail "$out holds $(echo $programs), where debian/control builds $(echo $want) for $arch"
# The levels' packages; the stand-in's, which each depends on, is checked with them.
programs=$(echo "$want" | grep -vx veskrun-dry-run)
standin="$scratch/standin"
dpkg-deb -x "$(deb veskrun-dry-run)" "$standin"
home=/usr/libexec/veskrun/dry-run
[ "$(cd "$standin" && find . -type f | grep -v '^\./usr/share/doc/' | sort)" = ".$home/bin/VESK" ] ||
    fail "veskrun-dry-run holds $(cd "$standin" && find . -type f | tr '\n' ' ')"
glibc=$(readelf -V "$standin$home/bin/VESK" | sed -n 's/.*Name: GLIBC_\([0-9][0-9.]*\).*/\1/p' | sort -uV | tail -1)
[ "$(dpkg-deb -f "$(deb veskrun-dry-run)" Depends)" = "libc6 (>= $glibc)" ] ||
    fail "veskrun-dry-run: Depends: $(dpkg-deb -f "$(deb veskrun-dry-run)" Depends), not libc6 (>= $glibc)"
# No two -dbgsym packages share a file, which is what lets them do without relations of their own.
shared=$(for file in "$out"/*-dbgsym_*.deb; do dpkg-deb -c "$file" | awk '$1 !~ /^d/ { print $6 }'; done | sort | uniq -d)
[ -z "$shared" ] || fail "files in more than one -dbgsym package: $shared"

tags=$(lintian -I --pedantic --allow-root "$out"/*.deb 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$tags" ] || fail "lintian: $tags"

# The level a package is built for, its features as /proc/cpuinfo names them, from the table.
table="$source/cmake/levels.txt"
level_of() {
    if [ "$1" = veskrun ]; then
        [ "$arch" != amd64 ] || awk '$1 == "level" { print $2; exit }' "$table"
    else
        awk -v p="$1" '$1 == "level" && $4 == p { print $2 }' "$table"
    fi
}
features_of() {
    awk -v l="$1" '$1 == "level" { if ($5 != "-") f = f "," $5; if ($2 == l) { gsub(",", " ", f); print f; exit } }' "$table"
}

for package in $programs; do
    file=$(deb "$package")
    field() { dpkg-deb -f "$file" "$1"; }
    others=$(echo "$programs" | grep -vx "$package" || true)
    [ "$(field Version)" = "$version" ] || fail "$package: version $(field Version)"
    [ "$(field Maintainer)|$(field Homepage)" = "$contact|$homepage" ] || fail "$package: Maintainer and Homepage $(field Maintainer) $(field Homepage)"
    # The C library's version is the newest its programs' symbols need, as dpkg-shlibdeps has
    # it natively; never a cross toolchain's package.
    root="$scratch/root-$package"
    dpkg-deb -x "$file" "$root"
    glibc=$(readelf -V "$root/usr/bin/Veskrun" | sed -n 's/.*Name: GLIBC_\([0-9][0-9.]*\).*/\1/p' | sort -uV | tail -1)
    [ "$(field Depends)" = "veskrun-dry-run (= $version), libc6 (>= $glibc)" ] ||
        fail "$package: Depends: $(field Depends), not veskrun-dry-run (= $version), libc6 (>= $glibc)"
    # Every other level's program and debug symbols conflict and are replaced; the programs of the
    # levels above the baseline stand in for veskrun of their version.
    for other in $others; do
        for relation in Conflicts Replaces; do
            for name in "$other" "$other-dbgsym"; do
                case ", $(field $relation), " in *", $name, "*) ;; *) fail "$package: $relation: $(field $relation), without $name" ;; esac
            done
        done
    done
    if [ "$package" != veskrun ]; then
        [ "$(field Provides)" = "veskrun (= $version)" ] || fail "$package: Provides: $(field Provides)"
    fi
    # The -dbgsym: the debug symbols of this package's own Veskrun, beside its program alone.
    dbgsym=$(deb "$package-dbgsym")
    [ "$(dpkg-deb -f "$dbgsym" Depends)" = "$package (= $version)" ] || fail "$package-dbgsym: Depends: $(dpkg-deb -f "$dbgsym" Depends)"
    dpkg-deb -x "$dbgsym" "$scratch/dbgsym-$package"
    id=$(build_id "$root/usr/bin/Veskrun")
    [ -f "$scratch/dbgsym-$package/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" ] ||
        fail "$package-dbgsym: no debug symbols for its Veskrun (build id $id)"

    # The files: stripped programs, the manual page for /usr, the documents (the licence in the
    # copyright file alone), the completions, the stand-in.
    file -b "$root/usr/bin/Veskrun" | grep -q ', stripped' || fail "$package: /usr/bin/Veskrun is not stripped"
    manual="$root/usr/share/man/man1/Veskrun.1.gz"
    gzip -dc "$manual" | grep -q '^\.Pa /usr/libexec/veskrun/dry-run' || fail "$package: the manual page does not name /usr/libexec/veskrun/dry-run"
    gzip -dc "$manual" | grep -qx "\.Os Veskrun $version" || fail "$package: the manual page is not for version $version"
    doc="$root/usr/share/doc/$package"
    got=$(cd "$doc" && ls | tr '\n' ' ')
    [ "$got" = "NEWS.md.gz changelog.gz copyright " ] || fail "$package: /usr/share/doc/$package holds $got"
    grep -q '^License: MIT$' "$doc/copyright" || fail "$package: the copyright file has no MIT licence"
    gzip -dc "$doc/changelog.gz" | cmp -s - "$source/debian/changelog" || fail "$package: its changelog is not debian/changelog"
    for f in bash-completion/completions/Veskrun zsh/vendor-completions/_Veskrun fish/vendor_completions.d/Veskrun.fish; do
        [ -f "$root/usr/share/$f" ] || fail "$package: no /usr/share/$f"
    done

    # The processor check of a level above the baseline, on made-up processors (preinst_test.sh).
    level=$(level_of "$package")
    features=$(features_of "$level")
    if [ -n "$features" ]; then
        dpkg-deb --ctrl-tarfile "$file" | tar -xO ./preinst >"$scratch/preinst"
        "$(dirname "$0")/preinst_test.sh" "$scratch/preinst" "$package" "$level" "$features" || [ $? -eq 77 ]
    elif dpkg-deb --ctrl-tarfile "$file" | tar -t | grep -qx ./preinst; then
        fail "$package: a preinst, for a level that needs nothing of the processor"
    fi

    # The unpacked Veskrun, where this machine runs it, against the unpacked stand-in.
    if [ "$arch" = "$(dpkg --print-architecture)" ] && ! "$root/usr/bin/Veskrun" --version 2>&1 | grep -q 'CPU ISA level is lower'; then
        got=$(env -i VESKHOME="$standin$home" "$root/usr/bin/Veskrun" --vanilla -e 'x <- 1' 'two words' | sed -n 2p)
        [ "$got" = "  argv[0] = '$standin$home/bin/VESK'" ] || fail "$package: the unpacked Veskrun ran wrong: $got"
    fi
    echo "package test: $package and $package-dbgsym ok"
done

[ "$(echo "$programs" | wc -l)" -ge 2 ] || { echo "package test: one level: no switching"; exit 0; }
if [ "$arch" != "$(dpkg --print-architecture)" ] || [ "$(id -u)" -ne 0 ]; then
    echo "package test: switching levels needs root and this machine's architecture; not done"
    exit 0
fi
exec "$(dirname "$0")/level_switch_test.sh" "$out" $programs
