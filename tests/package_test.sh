#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the packages of a build tree as a packager would (cpack: .deb with -dbgsym, one per
# processor level; the RPMs are tests/rpm_recipe_test.sh's), lets lintian judge them, checks their fields, changelogs and
# contents, unpacks each into a scratch root and runs the Veskrun inside it against the packaged
# stand-in, and installs the Debian pairs into a scratch dpkg database, switching from each
# level to the other and back as the README says, with and without dpkg --auto-deconfigure.
# Usage: package_test.sh BUILD_DIR
# Environment: VESKRUN_EMULATOR (how to run the build's programs), and the build's release:
#   VESKRUN_VERSION, VESKRUN_RELEASE_DATE (YYYY-MM-DD), VESKRUN_RELEASE_RFC2822, VESKRUN_RELEASE_RPM,
#   and the packager's settings VESKRUN_CONTACT and VESKRUN_HOMEPAGE,
#   the target's architecture as each format names it: VESKRUN_DEB_ARCH, VESKRUN_RPM_ARCH
set -eu
. "$(dirname "$0")/lib.sh" # $scratch: outside the build tree, which holds no other Veskrun
# Inside rpmbuild's %check the packages are what is being built: making them again there would
# start rpmbuild within rpmbuild.
if [ -n "${RPM_BUILD_ROOT:-}" ]; then
    skip "in rpmbuild's %check, which it would start again"
fi
build=$1
version=$VESKRUN_VERSION
contact=$VESKRUN_CONTACT
homepage=$VESKRUN_HOMEPAGE
emulator=${VESKRUN_EMULATOR:-}
# <level> <package> <features...>, one line per level, from the build's level table.
level_list=$build/levels.txt
count() { set -- $1; [ -e "$1" ] && echo $# || echo 0; }
build_id() { readelf -n "$1" | sed -n 's/.*Build ID: //p'; }
packages=$(cut -d' ' -f2 "$level_list")
# Whether this processor runs LEVEL's code, as the build's Veskrun of that level answers it:
# below its level it refuses (the loader or its own check) and says so. The refusal, if any.
refusal() { # LEVEL
    $emulator "$build/$1/Veskrun" --version 2>&1 >/dev/null | grep 'CPU ISA level is lower than required' || true
}

# cpack as the README has it, started elsewhere (the source root, say): the packages land in the
# build tree's packages/, and nothing where cpack was started.
mkdir "$scratch/elsewhere"
rm -rf "$build/packages"
(cd "$scratch/elsewhere" && cpack --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
[ -z "$(ls -A "$scratch/elsewhere")" ] || fail "cpack wrote into the directory it was started in: $(ls -A "$scratch/elsewhere")"
ln -s "$build/packages" "$scratch/out"
n=$(wc -l <"$level_list")
[ "$(count "$scratch/out/*.deb")" -eq "$n" ] || fail "expected $n .deb packages: $(ls "$scratch/out")"
[ "$(count "$scratch/out/*-dbgsym_*.ddeb")" -eq "$n" ] || fail "expected $n -dbgsym packages: $(ls "$scratch/out")"

# The referee: no error and no warning from lintian on any Debian package.
if command -v lintian >/dev/null; then
    tags=$(lintian --allow-root "$scratch"/out/*.deb "$scratch"/out/*.ddeb 2>&1 | grep -E '^[EW]: ' || true)
    [ -z "$tags" ] || fail "lintian: $tags"
else
    echo "package test: lintian not installed (Debian package lintian); not judged"
fi

# Runs an unpacked root's Veskrun against its own dry-run home. Under an emulator the packaged
# stand-in, built for the target, cannot be started, so only the version is asked for.
run_unpacked() { # ROOT NAME
    home="$1/usr/libexec/veskrun/dry-run"
    if [ -n "$emulator" ]; then
        got=$(env -i PATH="$PATH" $emulator "$1/usr/bin/Veskrun" --version)
        [ "$got" = "Veskrun (VESK) version $version ($VESKRUN_RELEASE_DATE)" ] ||
            fail "$2: the unpacked Veskrun ran wrong: $got"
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

# Checks what an unpacked root holds for LEVEL's package; KIND: deb or rpm.
check_root() { # ROOT NAME LEVEL PACKAGE KIND
    # The .deb ships the build's own Veskrun; rpmbuild builds its own, from the source tarball.
    if [ "$5" = deb ]; then
        [ "$(build_id "$1/usr/bin/Veskrun")" = "$(build_id "$build/$3/Veskrun")" ] ||
            fail "$2: /usr/bin/Veskrun is not the $3 build"
    fi
    file -b "$1/usr/bin/Veskrun" | grep -q ', stripped' || fail "$2: /usr/bin/Veskrun is not stripped"
    manual="$1/usr/share/man/man1/Veskrun.1.gz"
    # gzip -n: no file name flag (bit 3 of byte 3) and no time stamp (bytes 4 to 7).
    [ "$(od -An -tx1 -j3 -N5 "$manual" | tr -d ' ')" = 0000000000 ] || fail "$2: manual page not compressed with gzip -9n"
    gzip -dc "$manual" | grep -q '^\.Pa /usr/libexec/veskrun/dry-run' || fail "$2: the manual page does not name /usr/libexec/veskrun/dry-run"
    gzip -dc "$manual" | grep -qx "\.Os Veskrun $version" || fail "$2: the manual page is not for version $version"
    if [ "$5" = deb ]; then
        for f in copyright changelog.gz NEWS.md; do
            [ -f "$1/usr/share/doc/$4/$f" ] || fail "$2: no /usr/share/doc/$4/$f"
        done
        # The licence is in the copyright file, and only there.
        [ ! -e "$1/usr/share/doc/$4/LICENSE" ] || fail "$2: ships LICENSE beside its copyright file"
        grep -q '^License: MIT$' "$1/usr/share/doc/$4/copyright" || fail "$2: the copyright file has no MIT licence"
        # The Debian changelog is the build's (changelog_test.sh holds it to NEWS.md), its top
        # entry this release.
        cmp -s "$1/usr/share/doc/$4/changelog.gz" "$build/doc/$4/changelog.gz" ||
            fail "$2: its changelog is not the build's"
        top=$(gzip -dc "$1/usr/share/doc/$4/changelog.gz" | head -1)
        [ "$top" = "$4 ($version) unstable; urgency=medium" ] || fail "$2: changelog begins '$top'"
        gzip -dc "$1/usr/share/doc/$4/changelog.gz" | sed -n '/^ -- /{p;q}' | grep -qxF " -- $contact  $VESKRUN_RELEASE_RFC2822" ||
            fail "$2: the changelog's top entry is not signed '$contact  $VESKRUN_RELEASE_RFC2822'"
        grep -qxF "Upstream-Contact: $contact" "$1/usr/share/doc/$4/copyright" || fail "$2: the copyright file names another contact"
    else
        # The licence where Fedora puts it, the news as documentation, nothing Debian's.
        [ -f "$1/usr/share/licenses/$4/LICENSE" ] || fail "$2: no /usr/share/licenses/$4/LICENSE"
        got=$(cd "$1/usr/share/doc" && find . -type f | sort | tr '\n' ' ')
        [ "$got" = "./$4/NEWS.md " ] || fail "$2: its documentation is $got, not NEWS.md alone"
    fi
    zsh=zsh/vendor-completions
    [ "$5" = deb ] || zsh=zsh/site-functions
    for f in bash-completion/completions/Veskrun $zsh/_Veskrun fish/vendor_completions.d/Veskrun.fish; do
        [ -f "$1/usr/share/$f" ] || fail "$2: no /usr/share/$f"
    done
    [ -x "$1/usr/libexec/veskrun/dry-run/bin/VESK" ] || fail "$2: no stand-in launcher"
    refused=$(refusal "$3")
    if [ -n "$refused" ]; then
        echo "package test: $2 unpacked and checked; not run here: $refused"
        return
    fi
    run_unpacked "$1" "$2"
}

first_package=$(head -1 "$level_list" | cut -d' ' -f2)
while read -r level package features; do
    others=$(echo "$packages" | grep -vx "$package" || true)

    deb=$(ls "$scratch"/out/${package}_*.deb)
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Version)" = "$version" ] || fail "$package.deb: version $(field Version)"
    [ "$(field Architecture)" = "$VESKRUN_DEB_ARCH" ] || fail "$package.deb: architecture $(field Architecture)"
    case $(field Depends) in *libc6*) ;; *) fail "$package.deb: dependencies not worked out: '$(field Depends)'" ;; esac
    for other in $others; do
        case $(field Conflicts) in *"$other"*) ;; *) fail "$package.deb: does not conflict with $other" ;; esac
    done
    if [ "$package" != "$first_package" ]; then
        [ "$(field Provides)" = "veskrun (= $version)" ] || fail "$package.deb: provides '$(field Provides)', not veskrun (= $version)"
    fi
    [ "$(field Maintainer)" = "$contact" ] || fail "$package.deb: Maintainer: $(field Maintainer)"
    [ "$(field Homepage)" = "$homepage" ] || fail "$package.deb: Homepage: $(field Homepage)"
    [ "$(field Description | wc -l)" -gt 3 ] || fail "$package.deb: no real description"
    # The install-time check is the build's preinst, which preinst_test.sh runs on made-up
    # processors.
    if [ -n "$features" ]; then
        dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./preinst | cmp -s - "$build/packaging/$package/preinst" ||
            fail "$package.deb: its preinst is not the build's"
    fi
    root="$scratch/deb-$package"
    dpkg-deb -x "$deb" "$root"
    check_root "$root" "$package.deb" "$level" "$package" deb

    dbgsym="$scratch/dbgsym-$package"
    ddeb=$(ls "$scratch"/out/${package}-dbgsym_*.ddeb)
    dpkg-deb -x "$ddeb" "$dbgsym"
    (cd "$dbgsym" && dpkg-deb --ctrl-tarfile "$ddeb" | tar -xO ./md5sums | md5sum -c --quiet) ||
        fail "$package-dbgsym: its md5sums do not match its files"
    id=$(build_id "$build/$level/Veskrun")
    [ -f "$dbgsym/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" ] ||
        fail "$package-dbgsym: no debug symbols for the Veskrun of build id $id"
    for other in $others; do
        case $(dpkg-deb -f "$ddeb" Conflicts) in *"$other-dbgsym"*) ;; *) fail "$package-dbgsym: does not conflict with $other-dbgsym" ;; esac
        case $(dpkg-deb -f "$ddeb" Replaces) in *"$other-dbgsym"*) ;; *) fail "$package-dbgsym: does not replace $other-dbgsym" ;; esac
        # veskrun-dbgsym's dependency on veskrun is met by the other levels' Provides: it breaks
        # them by their own names.
        if [ "$package" = veskrun ]; then
            case ", $(dpkg-deb -f "$ddeb" Breaks), " in *", $other (= $version), "*) ;; *) fail "$package-dbgsym: does not break $other (= $version)" ;; esac
        fi
    done

    echo "package test: $package ok"
done <"$level_list"

# Installing for real: each level's pair (the package and its -dbgsym) into a scratch dpkg
# database and root, then another level's pair in its place, and back, with and without
# --auto-deconfigure, the .deb first and the .ddeb first. Whatever dpkg does, no level's -dbgsym
# is ever left beside another level's program. What the README says holds: to the plainly named
# veskrun from another level takes --auto-deconfigure (without it dpkg refuses and leaves the
# installed pair as it was); from veskrun to another level it works either way.
if [ -n "$emulator" ] || [ "$(id -u)" -ne 0 ] || [ "$n" -lt 2 ]; then
    echo "package test: switching levels with dpkg needs root, a native build and two levels; not done"
    exit 0
fi
root="$scratch/dpkg-root"
admin="$root/var/lib/dpkg"
fresh_root() {
    rm -rf "$root"
    mkdir -p "$admin/info" "$admin/updates"
    : >"$admin/available"
    # The packages depend on libc6, which the scratch database takes from this machine.
    cat >"$admin/status" <<STATUS
Package: libc6
Status: install ok installed
Maintainer: none
Architecture: $(dpkg --print-architecture)
Multi-Arch: same
Version: $(dpkg-query -W -f '${Version}' libc6)
Description: the C library of the machine the test runs on

STATUS
}
dpkg_scratch() {
    VESKRUN_INSTALL_ANY_CPU=yes dpkg --root="$root" --force-script-chrootless --force-not-root "$@" >"$scratch/dpkg.log" 2>&1
}
installed() { dpkg-query --admindir="$admin" -W -f '${Package} ${Status}\n' | grep -v '^libc6 ' | sort; }
pair_installed() { printf '%s install ok installed\n' "$1" "$1-dbgsym" | sort; }
# The -dbgsym packages on the system (in any state) all belong to the program that is there.
matched() { # WHEN
    program=$(dpkg-query --admindir="$admin" -W -f '${Package} ${Status}\n' | grep -v -e '^libc6 ' -e -dbgsym |
        sed -n 's/ install ok \(installed\|unpacked\|half-configured\)$//p')
    for dbgsym in $(dpkg-query --admindir="$admin" -W -f '${Package} ${db:Status-Abbrev}\n' |
        awk '$1 ~ /-dbgsym$/ && $2 !~ /^.[nc]/ { sub(/-dbgsym$/, "", $1); print $1 }'); do
        [ "$dbgsym" = "$program" ] || fail "$1: $dbgsym-dbgsym is installed beside $program:
$(installed)"
    done
}
debs() { # PACKAGE ORDER
    if [ "$2" = deb-first ]; then
        echo "$scratch"/out/"$1"_*.deb "$scratch"/out/"$1"-dbgsym_*.ddeb
    else
        echo "$scratch"/out/"$1"-dbgsym_*.ddeb "$scratch"/out/"$1"_*.deb
    fi
}
switches=0
for from in $packages; do
    for to in $packages; do
        [ "$to" = "$from" ] && continue
        for option in "" --auto-deconfigure; do
            for order in deb-first ddeb-first; do
                what="from $from to $to${option:+ with $option}, $order"
                fresh_root
                dpkg_scratch -i $(debs "$from" deb-first) || { cat "$scratch/dpkg.log" >&2; fail "installing $from failed"; }
                [ "$(installed)" = "$(pair_installed "$from")" ] || fail "after installing $from: $(installed)"
                if dpkg_scratch $option -i $(debs "$to" $order); then ok=yes; else ok=no; fi
                matched "$what"
                if [ "$ok" = yes ]; then
                    [ "$(installed)" = "$(pair_installed "$to")" ] || fail "$what: dpkg succeeded, and reports:
$(installed)"
                    [ -x "$root/usr/bin/Veskrun" ] || fail "$what: no /usr/bin/Veskrun"
                elif [ -z "$option" ] && [ "$to" = veskrun ]; then
                    [ "$(installed)" = "$(pair_installed "$from")" ] || fail "$what: dpkg refused, and left:
$(installed)"
                    grep -q -- '--auto-deconfigure' "$scratch/dpkg.log" || { cat "$scratch/dpkg.log" >&2; fail "$what: refused without naming --auto-deconfigure"; }
                else
                    cat "$scratch/dpkg.log" >&2
                    fail "$what: dpkg failed"
                fi
                switches=$((switches + 1))
            done
        done
    done
done
echo "package test: dpkg switched between $(echo $packages) in $switches ways, each -dbgsym only ever beside its own program"

# The same with apt, which works out what to remove: `apt-get install ./<deb> ./<ddeb>` of the
# other level's pair, and of its program alone, in a scratch root of its own.
if ! command -v apt-get >/dev/null; then
    echo "package test: apt-get not installed; switching with apt not done"
    exit 0
fi
apt_scratch() {
    VESKRUN_INSTALL_ANY_CPU=yes apt-get -o Dir="$root" -o Dir::State::status="$admin/status" \
        -o Dir::Bin::dpkg=/usr/bin/dpkg -o DPkg::Options::=--root="$root" -o DPkg::Options::=--force-script-chrootless \
        -o DPkg::Options::=--force-not-root -o Debug::NoLocking=1 -o APT::Sandbox::User=root -y "$@" \
        >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get $*: failed"; }
}
for from in $packages; do
    for to in $packages; do
        [ "$to" = "$from" ] && continue
        fresh_root
        mkdir -p "$root/etc/apt/apt.conf.d" "$root/etc/apt/preferences.d" "$root/etc/apt/sources.list.d" \
            "$root/var/cache/apt/archives/partial" "$root/var/lib/apt/lists/partial" "$root/var/log/apt"
        : >"$root/etc/apt/sources.list"
        apt_scratch install "$scratch"/out/"$from"_*.deb "$scratch"/out/"$from"-dbgsym_*.ddeb
        [ "$(installed)" = "$(pair_installed "$from")" ] || fail "apt: after installing $from: $(installed)"
        apt_scratch install "$scratch"/out/"$to"_*.deb
        matched "apt: from $from to the $to program alone"
        apt_scratch install "$scratch"/out/"$to"_*.deb "$scratch"/out/"$to"-dbgsym_*.ddeb
        [ "$(installed)" = "$(pair_installed "$to")" ] || fail "apt: from $from to $to: $(installed)"
    done
done
echo "package test: apt switched between $(echo $packages) with their debug packages, and to each program alone"
