#!/bin/sh
# SPDX-License-Identifier: MIT
# The source tarball's veskrun.spec as packagers meet it, by `rpmbuild -ta`:
# - with this rpm alone, which has no cmake macros, veskrun.spec's own few lines stand in for them;
# - with Fedora's macros (tests/fedora.macros: its flags, %cmake family and automatic debug
#   packages), every level of cmake/levels.txt builds: its package (veskrun for the plain level,
#   else the table's name) and the -debuginfo that rpm makes for it, one level with %check
#   running the suite, the others --without tests; Fedora's flags on the compile and link
#   lines; the source package veskrun-<version>-1 each time; rpmlint has nothing to say; each
#   package's fields, files and %pre processor check are what they should be, and its Veskrun
#   runs the stand-in;
# - rpm switches levels, program and -debuginfo, both ways in a scratch root, and a -debuginfo
#   left behind refuses the other level's program.
# Usage: tests/rpm_recipe_test.sh [TARBALL]   (default: tools/dist.sh's of HEAD)
set -eu
. "$(dirname "$0")/lib.sh"
source=$(cd "$(dirname "$0")/.." && pwd)
for tool in rpmbuild rpmlint rpm2cpio cpio readelf; do need_program $tool; done
if [ $# -gt 0 ]; then
    tarball=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    tarball=$("$source/tools/dist.sh" "$scratch/dist")
fi
name=$(basename "$tarball" .tar.gz)
version=${name#veskrun-}
tar -xzf "$tarball" -C "$scratch" "$name/veskrun.spec" "$name/cmake/levels.txt" "$name/src/config/settings.cmake"
recipe=$scratch/$name/veskrun.spec
# The committed defaults, which the packages name.
setting() { sed -n "s/^veskrun_setting($1 \"\([^\"]*\)\".*/\1/p;s/^set($1 \"\([^\"]*\)\" CACHE.*/\1/p" "$scratch/$name/src/config/settings.cmake"; }
contact=$(setting VESKRUN_CONTACT) homepage=$(setting VESKRUN_HOMEPAGE)
[ -n "$contact" ] && [ -n "$homepage" ] || fail "no VESKRUN_CONTACT or VESKRUN_HOMEPAGE in src/config/settings.cmake"
default_level=$(sed -n 's/^%{!?veskrun_level:%global veskrun_level \(.*\)}$/\1/p' "$recipe")

# rpmbuild -ta, as a packager runs it; this machine's build dependencies are Debian packages,
# which rpm's database does not know. The test programs, not what they test, are compiled
# without optimisation, as CI's builds have them; the tests that configure and build copies of
# the project have run in the README build.
rpmbuild_ta() { # NAME [rpmbuild options...]
    top=$1
    shift
    rpmbuild -ta --nodeps --define "_topdir $scratch/top-$top" --define "_smp_ncpus_max 4" \
        --define "veskrun_cmake_options -DVESKRUN_TEST_COMPILE_OPTIONS=-O0 -DVESKRUN_TEST_CONFIGURE=OFF" "$@" \
        "$tarball" >"$scratch/rpmbuild-$top.log" 2>&1 ||
        { tail -50 "$scratch/rpmbuild-$top.log" >&2; fail "rpmbuild -ta $*: failed"; }
    srpm=$(cd "$scratch/top-$top/SRPMS" && ls)
    [ "$srpm" = "veskrun-$version-1.src.rpm" ] || fail "rpmbuild -ta $*: the source package is $srpm"
    built=$(cd "$scratch/top-$top/RPMS/x86_64" && ls | tr '\n' ' ')
}

# rpm alone: the recipe's stand-ins for the cmake macros.
rpmbuild_ta plain --without tests
[ "$built" = "veskrun-$version-1.x86_64.rpm " ] || fail "rpm alone built $built"
grep -q -- "-B debian-linux-build" "$scratch/rpmbuild-plain.log" || fail "rpm alone: the build did not go through veskrun.spec's own %cmake"
echo "rpm recipe test: rpm alone, no cmake macros: $srpm, $built"

# The features a level needs that this processor lacks.
lacking() { # FEATURES
    flags=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2) "
    for feature in $1; do
        case $flags in *" $feature "*) ;; *) printf '%s ' "$feature" ;; esac
    done
}
# The levels, each with every feature it needs (what it adds to those of the rows above).
needs=""
while read -r kind level march package adds; do
    [ "$kind" = level ] || continue
    [ "$adds" = - ] || needs="$needs $(echo "$adds" | tr , ' ')"
    echo "$level $package$needs"
done <"$scratch/$name/cmake/levels.txt" >"$scratch/levels"
levels=$(cut -d' ' -f1 "$scratch/levels")
# %check once: for the recipe's default level if this processor runs it, else the baseline.
checked=$default_level
[ -z "$(lacking "$(grep "^$default_level " "$scratch/levels" | cut -d' ' -f3-)")" ] || checked=$(echo "$levels" | head -1)
# The baseline is the plainly named veskrun as on Fedora; the others' plain level is the default.
plain_for() { [ "$1" = "$(echo "$levels" | head -1)" ] && echo "$1" || echo "$default_level"; }

# Runs a %pre on a processor described by CPUINFO (a file), in a mount namespace of its own.
run_pre() { # SCRIPT CPUINFO
    unshare -m sh -c 'mount --bind "$1" /proc/cpuinfo && exec sh "$2" 1' sh "$2" "$1" >"$scratch/said" 2>&1 && status=0 || status=$?
    echo "$status $(cat "$scratch/said")"
}
can_mount=false
[ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null || can_mount=true

marker_cc=-D_FORTIFY_SOURCE=3 marker_lto=-flto=auto marker_ld=-Wl,-z,pack-relative-relocs
while read -r level table_package features; do
    plain=$(plain_for "$level")
    package=$table_package
    [ "$level" != "$plain" ] || package=veskrun
    tests=--without
    [ "$level" != "$checked" ] || tests=--with
    rpmbuild_ta "$level" --load "$source/tests/fedora.macros" --define "veskrun_level $level" \
        --define "veskrun_plain_level $plain" $tests tests
    log=$scratch/rpmbuild-$level.log
    [ "$built" = "$package-$version-1.x86_64.rpm $package-debuginfo-$version-1.x86_64.rpm " ] ||
        fail "rpmbuild -ta of $level built $built"
    rpms="$scratch/top-$level/RPMS/x86_64"
    rpmlint -c "$source/packaging/rpmlint.toml" -r "$source/packaging/rpmlintrc" "$scratch/top-$level/SRPMS/$srpm" "$rpms"/*.rpm \
        >"$scratch/rpmlint.log" 2>&1 && ! grep -E ': [EW]: ' "$scratch/rpmlint.log" ||
        { cat "$scratch/rpmlint.log" >&2; fail "rpmlint judged the $level packages"; }
    lint=$(grep -o '[0-9]* errors, [0-9]* warnings' "$scratch/rpmlint.log")

    # Through Fedora's %cmake, its flags on every compile line of src/main.cpp, its link flags on
    # every link line of Veskrun.
    grep -q -- '-B "\?redhat-linux-build' "$log" || fail "$level: the build did not go through Fedora's %cmake"
    compiles=$(grep -E '(c\+\+|g\+\+) .* -c [^ ]*/src/main\.cpp$' "$log" || true)
    links=$(grep -E ' -o [^ ]*/Veskrun( |$)' "$log" || true)
    [ -n "$compiles" ] && [ -n "$links" ] || fail "$level: no compile line of src/main.cpp or link line of Veskrun in the build log"
    for marker in "$marker_cc" "$marker_lto"; do
        ! echo "$compiles" | grep -v -q -- "$marker" || fail "$level: a compile line lacks %optflags' $marker:
$(echo "$compiles" | grep -v -- "$marker" | head -1)"
    done
    ! echo "$links" | grep -v -q -- "$marker_ld" || fail "$level: a link line lacks %build_ldflags' $marker_ld"
    # The build never lowers the distribution's hardening: no compile line of anything it
    # builds sets _FORTIFY_SOURCE again below %optflags' 3, or unsets it outside %optflags' own
    # -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3.
    every_compile=$(grep -E '(c\+\+|g\+\+|gcc|cc) .* -c [^ ]+$' "$log" || true)
    lowered=$(echo "$every_compile" | sed 's/-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3//g' |
        grep -E -- '-D_FORTIFY_SOURCE(=[0-2])?([ ,]|$)|-U_FORTIFY_SOURCE([ ,]|$)' || true)
    [ -z "$lowered" ] || fail "$level: a compile line lowers or unsets %optflags' _FORTIFY_SOURCE=3:
$(echo "$lowered" | head -1)"
    if [ "$tests" = --with ]; then
        grep -q '^100% tests passed' "$log" || fail "$level: %check did not pass every test"
        grep -Eq 'Test +#[0-9]+: e2e\.[^ ]+ \.+ +Passed' "$log" || fail "$level: the end-to-end tests did not pass in %check"
    fi

    # The package's fields.
    rpm=$rpms/$package-$version-1.x86_64.rpm
    rpmq() { rpm -qp "$@" "$rpm" 2>/dev/null; }
    [ "$(rpmq --qf '%{URL}|%{PACKAGER}|%{LICENSE}|%{VERSION}|%{ARCH}')" = "$homepage|$contact|MIT|$version|x86_64" ] ||
        fail "$package.rpm: URL, Packager, License, Version, Arch are $(rpmq --qf '%{URL}|%{PACKAGER}|%{LICENSE}|%{VERSION}|%{ARCH}')"
    # Not relocatable, no Group: tag (rpm reads a missing one as "Unspecified").
    [ "$(rpmq --qf '%|PREFIXES?{relocatable}:{fixed}| %{GROUP}')" = "fixed Unspecified" ] ||
        fail "$package.rpm: $(rpmq --qf '%|PREFIXES?{relocatable: [%{PREFIXES} ]}:{}|Group: %{GROUP}')"
    rpmq --qf '[%{FILEFLAGS:fflags} %{FILENAMES}\n]' | grep -qx "l /usr/share/licenses/$package/LICENSE" ||
        fail "$package.rpm: no /usr/share/licenses/$package/LICENSE marked %license"
    for other in $(grep -v "^$level " "$scratch/levels" | while read -r l p _; do
        [ "$l" = "$plain" ] && p=veskrun; echo "$p $p-debuginfo"; done); do
        rpmq --conflicts | grep -qx "$other" || fail "$package.rpm: does not conflict with $other"
    done
    if [ "$package" != veskrun ]; then
        rpmq --provides | grep -qx "veskrun = $version-1" || fail "$package.rpm: does not provide veskrun = $version-1"
    fi
    rpmq --requires | grep -q 'libc.so.6' || fail "$package.rpm: requirements not worked out"
    # The directories it owns are its own.
    owned=$(rpmq --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' | sed -n 's/^d[^ ]* //p' |
        grep -v -e '/veskrun' -e "/$package" -e '^/usr/lib/\.build-id/..$' -e '^/usr/lib/\.build-id$' || true)
    [ -z "$owned" ] || fail "$package.rpm: owns directories that are not its own: $owned"
    # Alone, it conflicts with nothing of its own (it provides veskrun, which the others conflict with).
    rpmdb=$scratch/rpmdb-$level
    mkdir "$rpmdb"
    rpm --root "$rpmdb" --initdb 2>/dev/null
    ! rpm --root "$rpmdb" -i --test --nodeps "$rpm" 2>&1 | grep -i conflict || fail "$package.rpm: conflicts with itself"
    rpmq --changelog | head -1 | grep -q "^\* .* $contact - $version-1$" ||
        fail "$package.rpm: the changelog's top entry is not this release: $(rpmq --changelog | head -1)"

    # Its files, and its Veskrun on the stand-in.
    root=$scratch/root-$level
    mkdir "$root"
    (cd "$root" && rpm2cpio "$rpm" | cpio -idm --quiet)
    file -b "$root/usr/bin/Veskrun" | grep -q ', stripped' || fail "$package.rpm: /usr/bin/Veskrun is not stripped"
    manual=$root/usr/share/man/man1/Veskrun.1.gz
    # gzip -n: no file name flag (bit 3 of byte 3) and no time stamp (bytes 4 to 7).
    [ "$(od -An -tx1 -j3 -N5 "$manual" | tr -d ' ')" = 0000000000 ] || fail "$package.rpm: manual page not compressed with gzip -n"
    gzip -dc "$manual" | grep -q '^\.Pa /usr/libexec/veskrun/dry-run' || fail "$package.rpm: the manual page does not name /usr/libexec/veskrun/dry-run"
    gzip -dc "$manual" | grep -qx "\.Os Veskrun $version" || fail "$package.rpm: the manual page is not for version $version"
    got=$(cd "$root/usr/share/doc" && find . -type f | sort | tr '\n' ' ')
    [ "$got" = "./$package/NEWS.md " ] || fail "$package.rpm: its documentation is $got, not NEWS.md alone"
    for f in bash-completion/completions/Veskrun zsh/site-functions/_Veskrun fish/vendor_completions.d/Veskrun.fish; do
        [ -f "$root/usr/share/$f" ] || fail "$package.rpm: no /usr/share/$f"
    done
    debuginfo=$rpms/$package-debuginfo-$version-1.x86_64.rpm
    id=$(readelf -n "$root/usr/bin/Veskrun" | sed -n 's/.*Build ID: //p')
    rpm -qpl "$debuginfo" 2>/dev/null | grep -qx "/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug" ||
        fail "$package-debuginfo: no debug information for the Veskrun of build id $id"
    ran=""
    if [ -z "$(lacking "$features")" ]; then
        home=$root/usr/libexec/veskrun/dry-run
        VESKHOME=$home "$root/usr/bin/Veskrun" --vanilla task.vesk 'two words' >"$scratch/ran" 2>&1 || true
        grep -qxF "  argv[0] = '$home/bin/VESK'" "$scratch/ran" && grep -qxF "  argv[6] = 'two words'" "$scratch/ran" ||
            { cat "$scratch/ran" >&2; fail "$package.rpm: its Veskrun did not start the stand-in as it should"; }
        ran=", its Veskrun ran the stand-in"
    fi

    # The processor check: a level above the baseline refuses a processor without its last
    # feature and installs on one with them all (tests/preinst_test.sh runs the same script
    # as Debian's preinst against every kind of processor).
    pre=$(rpmq --qf '%{PREIN}')
    if [ -z "$features" ]; then
        [ "$pre" = "(none)" ] || fail "$package.rpm: the baseline has a %pre"
    elif $can_mount; then
        echo "$pre" >"$scratch/pre"
        last=$(echo "$features" | tr ' ' '\n' | tail -1)
        printf 'processor\t: 0\nflags\t\t: fpu %s\n\n' "$features" >"$scratch/all"
        printf 'processor\t: 0\nflags\t\t: fpu %s\n\n' "$(echo "$features" | sed "s/ $last\$//")" >"$scratch/lacking"
        [ "$(run_pre "$scratch/pre" "$scratch/all")" = "0 " ] || fail "$package.rpm: %pre refuses a processor with every feature: $(cat "$scratch/said")"
        [ "$(run_pre "$scratch/pre" "$scratch/lacking")" = "1 $package: this processor lacks $last, so it cannot run Veskrun built for $level;
$package: install a Veskrun built for a lower level, or set VESKRUN_INSTALL_ANY_CPU=yes" ] ||
            fail "$package.rpm: %pre on a processor lacking $last: $(cat "$scratch/said")"
        ran="$ran, %pre refuses a processor lacking $last"
    fi
    echo "rpm recipe test: $level: $srpm, $built$([ "$tests" = --with ] && echo '%check passed' || echo 'without %check'); rpmlint: $lint; $marker_cc, $marker_lto, $marker_ld on its $(echo "$compiles" | wc -l) compile and $(echo "$links" | wc -l) link lines, _FORTIFY_SOURCE lowered on none of $(echo "$every_compile" | wc -l)$ran"
done <"$scratch/levels"

# Switching levels with rpm in a scratch root: the default level and the one above it. What
# the packages require of the system (the C library, a shell for %pre) is provided there by a
# package made for it; the scratch root has no shell for the %pre, which rpm runs inside it.
# Debian's rpm warns that it is rpm: its warning is left out.
rpm_root() {
    status=0
    rpm --root "$root" --nosignature --nopre "$@" >"$scratch/rpm.out" 2>&1 || status=$?
    grep -v -e '^rpm: RPM should not be used directly' -e '^rpm: However assuming' "$scratch/rpm.out" || true
    return $status
}
root=$scratch/rpm-root
mkdir -p "$root"
rpm --root "$root" --initdb 2>/dev/null
set -- $(echo "$levels" | grep -A1 -x "$default_level" | head -2)
pair() { ls "$scratch/top-$1"/RPMS/*/*.rpm; }
requires=$(for rpm in $(pair "$1") $(pair "$2"); do rpm -qp --requires "$rpm"; done | grep -v -e '^rpmlib(' -e '^veskrun' | sort -u)
{
    printf '%s\n' "Name: system-stand-in" "Version: 1" "Release: 1" "Summary: what the packages require of the system" \
        "License: MIT" "BuildArch: noarch"
    echo "$requires" | sed 's/^/Provides: /'
    printf '%s\n' "%description" "What the packages require of the system." "%files"
} >"$scratch/system-recipe.spec"
rpmbuild -bb --quiet --define "_topdir $scratch/top-system" "$scratch/system-recipe.spec" >"$scratch/system.log" 2>&1 ||
    { cat "$scratch/system.log" >&2; fail "the system stand-in package could not be made"; }
rpm_root -i "$scratch"/top-system/RPMS/noarch/*.rpm || fail "the system stand-in package did not install"
names() { for rpm in $(pair "$1"); do rpm -qp --qf '%{NAME}\n' "$rpm"; done; }
installed() { rpm --root "$root" -qa --qf '%{NAME}\n' | grep '^veskrun' | sort | tr '\n' ' '; }
switch_to() { # LEVEL
    installed_now=$(installed)
    [ -z "$installed_now" ] || rpm_root -e $installed_now || fail "rpm -e $installed_now failed"
    rpm_root -i $(pair "$1") || fail "rpm -i of the $1 pair failed"
    [ "$(installed)" = "$(names "$1" | sort | tr '\n' ' ')" ] || fail "after switching to $1, installed: $(installed)"
    # The program and its debug information belong together.
    id=$(readelf -n "$root/usr/bin/Veskrun" | sed -n 's/.*Build ID: //p')
    [ "$(readelf -n "$root"/usr/lib/debug/usr/bin/Veskrun-*.debug | sed -n 's/.*Build ID: //p')" = "$id" ] ||
        fail "after switching to $1, the debug information is not the program's"
}
switch_to "$1"
switch_to "$2"
switch_to "$1"
# The -debuginfo of one level, left behind by `rpm -e` of its program, refuses the other
# level's program, alone or with its -debuginfo.
stale_refuses() { # LEVEL OTHER
    switch_to "$1"
    rpm_root -e "$(names "$1" | grep -v -- -debuginfo)" >/dev/null || fail "rpm -e of the $1 program failed"
    for what in "$(pair "$2" | grep -v -- -debuginfo-)" "$(pair "$2")"; do
        if rpm_root -i $what >"$scratch/refused.log"; then
            fail "$(basename $what) installed beside the $1 -debuginfo"
        fi
        grep -q 'conflicts with' "$scratch/refused.log" || { cat "$scratch/refused.log" >&2; fail "the $2 packages refused, but not for a conflict"; }
    done
    echo "rpm recipe test: a stale $1 -debuginfo refuses the $2 program: $(grep 'conflicts with' "$scratch/refused.log" | head -1 | sed 's/^[[:space:]]*//')"
}
stale_refuses "$1" "$2"
stale_refuses "$2" "$1"
echo "rpm recipe test: rpm switched $1 -> $2 -> $1 with their -debuginfo, the debug information the program's each time"
