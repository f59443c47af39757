#!/bin/sh
# SPDX-License-Identifier: MIT
# Switching an installed system between processor levels, in a scratch dpkg database and root
# (this machine's own database is never touched): each level's pair (the program and its
# -dbgsym) installed, then another level's put in its place, for every two levels both ways.
# - dpkg -i of the new pair, with and without --auto-deconfigure: the program first (the README's
#   command), dpkg switches, with both new packages installed and nothing else of the levels',
#   or, without --auto-deconfigure, refuses and leaves the old pair as it was; the -dbgsym first, dpkg refuses the -dbgsym (the installed program conflicts with it) and
#   then switches the program, nothing half-done.
# - dpkg --auto-deconfigure -i of the new program alone: the old pair goes.
# - apt-get install of the new pair, and of the new program alone.
# Whatever happens, no level's -dbgsym is ever left beside another level's program, in any state.
# Usage: level_switch_test.sh DIR PACKAGE...   (needs root; run by tests/package_test.sh)
set -eu
. "$(dirname "$0")/lib.sh"
out=$1
shift
packages=$*
root="$scratch/root"
admin="$root/var/lib/dpkg"
fresh_root() {
    rm -rf "$root"
    mkdir -p "$admin/info" "$admin/updates" "$root/etc/apt/apt.conf.d" "$root/etc/apt/preferences.d" \
        "$root/etc/apt/sources.list.d" "$root/var/cache/apt/archives/partial" "$root/var/lib/apt/lists/partial" \
        "$root/var/log/apt"
    : >"$admin/available"
    : >"$root/etc/apt/sources.list"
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
apt_scratch() {
    VESKRUN_INSTALL_ANY_CPU=yes apt-get -o Dir="$root" -o Dir::State::status="$admin/status" \
        -o Dir::Bin::dpkg=/usr/bin/dpkg -o DPkg::Options::=--root="$root" -o DPkg::Options::=--force-script-chrootless \
        -o DPkg::Options::=--force-not-root -o Debug::NoLocking=1 -o APT::Sandbox::User=root -y "$@" \
        >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get $*: failed"; }
}
# Every level's package in the scratch database that is not merely remembered, with its state.
installed() {
    dpkg-query --admindir="$admin" -W -f '${Package} ${db:Status-Abbrev}\n' | grep -v -e '^libc6 ' -e '^veskrun-dry-run ' |
        awk '$2 !~ /^.[nc]/' | sort
}
pair_installed() { printf '%s ii \n' "$1" "$1-dbgsym" | sort; }
# The -dbgsym packages present, in any state, all belong to the program that is there.
matched() { # WHEN
    program=$(installed | grep -v -- '-dbgsym ' | cut -d' ' -f1)
    for dbgsym in $(installed | sed -n 's/-dbgsym .*//p'); do
        [ "$dbgsym" = "$program" ] || fail "$1: $dbgsym-dbgsym is there beside ${program:-no program}:
$(installed)"
    done
}
file_of() { ls "$out/$1"_*.deb; }
pair() { # PACKAGE ORDER
    if [ "$2" = program-first ]; then
        echo "$(file_of "$1") $(file_of "$1-dbgsym")"
    else
        echo "$(file_of "$1-dbgsym") $(file_of "$1")"
    fi
}
install_pair() { # PACKAGE
    fresh_root
    dpkg_scratch -i "$(file_of veskrun-dry-run)" || { cat "$scratch/dpkg.log" >&2; fail "installing veskrun-dry-run failed"; }
    dpkg_scratch -i $(pair "$1" program-first) || { cat "$scratch/dpkg.log" >&2; fail "installing $1 failed"; }
    [ "$(installed)" = "$(pair_installed "$1")" ] || fail "after installing $1: $(installed)"
}

ways=0
for from in $packages; do
    for to in $packages; do
        [ "$to" = "$from" ] && continue
        for option in "" --auto-deconfigure; do
            for order in program-first dbgsym-first; do
                what="dpkg${option:+ $option} -i, from $from to $to, $order"
                install_pair "$from"
                if dpkg_scratch $option -i $(pair "$to" $order); then ok=yes; else ok=no; fi
                matched "$what"
                if [ "$ok" = yes ]; then
                    [ "$(installed)" = "$(pair_installed "$to")" ] || fail "$what: dpkg succeeded, and left:
$(installed)"
                    result=switched
                elif [ -z "$option" ] && [ "$(installed)" = "$(pair_installed "$from")" ]; then
                    # Removing the old program would leave its -dbgsym without it, which dpkg
                    # does only when allowed to deconfigure.
                    grep -q -- '--auto-deconfigure will help' "$scratch/dpkg.log" ||
                        { cat "$scratch/dpkg.log" >&2; fail "$what: refused without naming --auto-deconfigure"; }
                    result="refused, naming --auto-deconfigure; nothing changed"
                elif [ "$order" = dbgsym-first ] && [ "$(installed)" = "$to ii " ]; then
                    # dpkg unpacks in the order given: the installed program conflicts with the new
                    # -dbgsym, which a -dbgsym cannot replace (debhelper gives it no relations), so
                    # it is refused, and the new program then takes the old pair's place.
                    grep -q "conflicting packages - not installing $to-dbgsym" "$scratch/dpkg.log" ||
                        { cat "$scratch/dpkg.log" >&2; fail "$what: $to-dbgsym refused for another reason"; }
                    result="switched the program; $to-dbgsym refused, to be installed again"
                else
                    cat "$scratch/dpkg.log" >&2
                    fail "$what: dpkg failed, and left:
$(installed)"
                fi
                echo "level switch test: $what: $result"
                ways=$((ways + 1))
            done
        done
        what="dpkg --auto-deconfigure -i of the $to program alone, from $from"
        install_pair "$from"
        dpkg_scratch --auto-deconfigure -i "$(file_of "$to")" || { cat "$scratch/dpkg.log" >&2; fail "$what: dpkg failed"; }
        matched "$what"
        [ "$(installed)" = "$to ii " ] || fail "$what: $(installed)"
        ways=$((ways + 1))
        if command -v apt-get >/dev/null; then
            install_pair "$from"
            apt_scratch install "$(file_of "$to")"
            matched "apt-get install of the $to program alone, from $from"
            apt_scratch install $(pair "$to" program-first)
            [ "$(installed)" = "$(pair_installed "$to")" ] || fail "apt-get install of the $to pair, from $from: $(installed)"
            ways=$((ways + 2))
        fi
    done
done
echo "level switch test: switched between $packages in $ways ways, each -dbgsym only ever beside its own program"
