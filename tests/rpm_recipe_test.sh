#!/bin/sh
# SPDX-License-Identifier: MIT
# The source tarball and its RPM recipe as packagers meet them:
# - one tarball: the one this build makes and the one a build of other levels makes (configured
#   here, beside it) have the same bytes;
# - from that one tarball, `rpmbuild -ta` builds every level of the level table, the baseline
#   included, the first with %check running the tests, and the source package is veskrun-<v>-1
#   and rpmlint-clean whatever the level;
# - with a macros file that defines %cmake, %cmake_build, %cmake_install and %ctest as Fedora's
#   cmake package does, and a marker in %optflags, the recipe builds through those macros and
#   the marker is on the compile lines (the tests in %check, the hardening checks among them,
#   pass on what those flags built);
# - switching levels with rpm, the package and its -debuginfo, in a scratch root, both ways:
#   `rpm -e` of one level's pair and `rpm -i` of the other's, and a -debuginfo that stays behind
#   refusing the other level's program.
# Usage: rpm_recipe_test.sh BUILD_DIR SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
if [ -n "${RPM_BUILD_ROOT:-}" ]; then
    skip "in rpmbuild's %check, which it would start again"
fi
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
for tool in rpmbuild rpmlint; do
    command -v $tool >/dev/null || skip "$tool not installed; not tested"
done
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(sed -n 's/^set(VESKRUN_DIST_NAME \[==\[veskrun-\(.*\)\]==\])$/\1/p' "$build/packaging/packaging-settings.cmake")
tarball=veskrun-$version.tar.gz

# The tarball of this build, and of a build of other levels with the same settings.
dist() { # BUILD OUTPUT_DIR
    mkdir -p "$2"
    cmake -DSETTINGS="$1/packaging/packaging-settings.cmake" -DOUTPUT_DIR="$2" -DWORKTREE=ON \
        -P "$source/cmake/scripts/dist.cmake" >/dev/null || fail "dist in $1 failed"
}
dist "$build" "$scratch/this"
other_levels="x86-64;x86-64-v3"
[ "$(cache VESKRUN_LEVELS)" != "$other_levels" ] || other_levels="x86-64-v2"
set -- -S "$source" -B "$scratch/other" -DBUILD_TESTING=OFF "-DVESKRUN_LEVELS=$other_levels"
for name in DEFAULT_HOME VERSION_MAJOR VERSION_MINOR RELEASE_YEAR RELEASE_MONTH RELEASE_DAY BUILD_ARCH \
    LEGACY_DEFAULT_PACKAGES VESKRUN_CONTACT VESKRUN_HOMEPAGE VESKRUN_NEWS; do
    set -- "$@" "-D$name=$(cache "$name")"
done
cmake "$@" >"$scratch/other.log" 2>&1 || { cat "$scratch/other.log" >&2; fail "configuring the other build failed"; }
dist "$scratch/other" "$scratch/other-dist"
cmp "$scratch/this/$tarball" "$scratch/other-dist/$tarball" ||
    fail "the tarballs of a build of $(cache VESKRUN_LEVELS) and of $other_levels differ"
echo "rpm recipe test: the builds of $(cache VESKRUN_LEVELS) and $other_levels make the same $tarball"

# rpmbuild -ta, as a packager runs it; the build dependencies are this machine's Debian
# packages, which rpm's database does not know. The test programs, not what they test, are
# compiled without optimisation, as CI's builds have them, in about half the time; the tests
# that configure and build copies of the project have run on this very tree in this build, and
# are left out of %check.
rpmbuild_ta() { # NAME [rpmbuild options...]
    name=$1
    shift
    rpmbuild -ta --nodeps --define "_topdir $scratch/top-$name" --define "_smp_ncpus_max 4" \
        --define "veskrun_cmake_options -DVESKRUN_TEST_COMPILE_OPTIONS=-O0 -DVESKRUN_TEST_CONFIGURE=OFF" "$@" \
        "$scratch/this/$tarball" >"$scratch/rpmbuild-$name.log" 2>&1 ||
        { tail -50 "$scratch/rpmbuild-$name.log" >&2; fail "rpmbuild -ta $*: failed"; }
    case " $* " in
    *" --without tests "*) ;;
    *) grep -q '^100% tests passed' "$scratch/rpmbuild-$name.log" || fail "rpmbuild -ta $*: %check ran no tests" ;;
    esac
}
lint() { # RPMS...
    rpmlint -c "$source/packaging/rpmlint.toml" -r "$source/packaging/rpmlintrc" --ignore-unused-rpmlintrc "$@" \
        >"$scratch/rpmlint.log" 2>&1 && ! grep -E ': [EW]: ' "$scratch/rpmlint.log" ||
        { cat "$scratch/rpmlint.log" >&2; fail "rpmlint judged $*"; }
}
levels=$(sed -n 's/^%global veskrun_known_levels //p' "$build/packaging/veskrun.spec")
[ -n "$levels" ] || fail "the recipe names no levels"
# The features a level needs that this processor lacks, from the recipe's level table.
lacking() { # LEVEL
    features=$(sed -n "s/^%global veskrun_features_$(echo "$1" | tr -- - _) //p" "$build/packaging/veskrun.spec")
    flags=" $(grep -m1 '^flags' /proc/cpuinfo | cut -d: -f2) "
    for feature in $features; do
        case $flags in *" $feature "*) ;; *) printf '%s ' "$feature" ;; esac
    done
}
# %check runs the same tests whatever the level, and this build's own tests have run them against
# every level: it runs for the first level that can run here, and again through Fedora's macros
# below, which is what it shows.
# VESKRUN_RPM_CHECK=OFF (a build whose settings, not its tests, are what is new: CI's
# other-settings, after the README build's recipe test has run %check) builds every RPM without.
checked=""
[ "${VESKRUN_RPM_CHECK:-ON}" != OFF ] || checked="the README build"
for level in $levels; do
    missing=$(lacking "$level")
    if [ -n "$missing" ]; then
        # Its programs cannot run here, so neither can the tests in %check that run them.
        rpmbuild_ta "$level" --define "veskrun_level $level" --without tests
        echo "rpm recipe test: $level built --without tests: this processor lacks ${missing% }"
    elif [ -n "$checked" ]; then
        rpmbuild_ta "$level" --define "veskrun_level $level" --without tests
        echo "rpm recipe test: $level built --without tests: %check ran for $checked, with the same tests"
    else
        rpmbuild_ta "$level" --define "veskrun_level $level"
        checked=$level
    fi
    srpm=$(ls "$scratch/top-$level"/SRPMS/*.rpm)
    [ "$(basename "$srpm")" = "veskrun-$version-1.src.rpm" ] || fail "the source package of $level is $(basename "$srpm")"
    rpms=$(ls "$scratch/top-$level"/RPMS/*/*.rpm)
    package=veskrun-$level
    [ "$level" = "$(sed -n 's/^%{!?veskrun_plain_level:%global veskrun_plain_level \(.*\)}$/\1/p' "$build/packaging/veskrun.spec")" ] &&
        package=veskrun
    [ "$(echo "$rpms" | xargs -n1 basename | sort | tr '\n' ' ')" = "$package-$version-1.x86_64.rpm $package-debuginfo-$version-1.x86_64.rpm " ] ||
        fail "rpmbuild -ta of $level made $(echo "$rpms" | xargs -n1 basename)"
    lint "$srpm" $rpms
    echo "rpm recipe test: $level: $(basename "$srpm") and $(echo "$rpms" | xargs -n1 basename | tr '\n' ' ')built$([ "$checked" = "$level" ] && echo ', %check passed' || echo ' without its tests'), rpmlint-clean"
done

# Through Fedora's interface: %cmake configures with the distribution's flags from the
# environment, -S and -B, a verbose build; the marker in %optflags must reach the compiler.
marker=-DVESKRUN_RPM_OPTFLAGS_MARKER
ldmarker=-Wl,-z,noexecstack # not among the project's own link options
cat >"$scratch/macros.cmake" <<MACROS
%__cmake /usr/bin/cmake
%__ctest /usr/bin/ctest
%_vpath_srcdir .
%_vpath_builddir redhat-linux-build
%__cmake_builddir %{_vpath_builddir}
%optflags -O2 -g $marker
%build_cflags %{optflags}
%build_cxxflags %{optflags}
%build_ldflags -Wl,-z,relro -Wl,--as-needed $ldmarker
%set_build_flags \\
  CFLAGS="\${CFLAGS:-%{build_cflags}}" ; export CFLAGS ; \\
  CXXFLAGS="\${CXXFLAGS:-%{build_cxxflags}}" ; export CXXFLAGS ; \\
  LDFLAGS="\${LDFLAGS:-%{build_ldflags}}" ; export LDFLAGS ;
%cmake \\
  %{set_build_flags} \\
  %__cmake \\\\\\
        -DCMAKE_C_FLAGS_RELEASE:STRING="-DNDEBUG" \\\\\\
        -DCMAKE_CXX_FLAGS_RELEASE:STRING="-DNDEBUG" \\\\\\
        -DCMAKE_VERBOSE_MAKEFILE:BOOL=ON \\\\\\
        -DCMAKE_INSTALL_DO_STRIP:BOOL=OFF \\\\\\
        -DCMAKE_INSTALL_PREFIX:PATH=%{_prefix} \\\\\\
        -DINCLUDE_INSTALL_DIR:PATH=%{_includedir} \\\\\\
        -DLIB_INSTALL_DIR:PATH=%{_libdir} \\\\\\
        -DSYSCONF_INSTALL_DIR:PATH=%{_sysconfdir} \\\\\\
        -DSHARE_INSTALL_PREFIX:PATH=%{_datadir} \\\\\\
        -DBUILD_SHARED_LIBS:BOOL=ON \\\\\\
        -S "%{_vpath_srcdir}" -B "%{__cmake_builddir}"
%cmake_build %__cmake --build "%{__cmake_builddir}" %{?_smp_mflags} --verbose
%cmake_install DESTDIR="%{buildroot}" %__cmake --install "%{__cmake_builddir}"
%ctest(:-:) \\
  cd "%{__cmake_builddir}" \\
  %__ctest --output-on-failure --force-new-ctest-process %{?_smp_mflags} %{**} \\
  cd -
MACROS
if [ "${VESKRUN_RPM_CHECK:-ON}" = OFF ]; then
    rpmbuild_ta fedora --load "$scratch/macros.cmake" --without tests
else
    rpmbuild_ta fedora --load "$scratch/macros.cmake"
fi
log=$scratch/rpmbuild-fedora.log
grep -q -- '-B "\?redhat-linux-build' "$log" || grep -q 'redhat-linux-build' "$log" || fail "the build did not go through %cmake"
compiles=$(grep -E '(c\+\+|g\+\+|cc) .* -c [^ ]*/src/main\.cpp$' "$log" || true)
[ -n "$compiles" ] || fail "no compile line of src/main.cpp in the verbose build log"
echo "$compiles" | grep -v -q -- "$marker" && fail "a compile line of src/main.cpp lacks %optflags' $marker:
$(echo "$compiles" | grep -v -- "$marker" | head -1)"
# The end-to-end tests, the ELF hardening checks among them, ran on what those flags built.
[ "${VESKRUN_RPM_CHECK:-ON}" = OFF ] || grep -Eq 'Test +#[0-9]+: e2e\.[^ ]+ \.+ +Passed' "$log" ||
    fail "the end-to-end tests did not pass in %check"
links=$(grep -E ' -o [^ ]*x86-64[^ /]*/Veskrun( |$)' "$log" || true)
[ -n "$links" ] || fail "no link line of a Veskrun in the verbose build log"
echo "$links" | grep -v -q -- "$ldmarker" && fail "a link line of Veskrun lacks %build_ldflags' $ldmarker:
$(echo "$links" | grep -v -- "$ldmarker" | head -1)"
echo "rpm recipe test: through Fedora's %cmake macros, %optflags ($marker) on $(echo "$compiles" | wc -l) compile lines of src/main.cpp, %build_ldflags ($ldmarker) on $(echo "$links" | wc -l) link lines of Veskrun$([ "${VESKRUN_RPM_CHECK:-ON}" = OFF ] && echo ', built without %check' || echo '; %check passed')"

# Switching levels with rpm in a scratch root. What the packages require of the system (the C
# library, a shell for %pre) is provided there by a package made for it.
# The scratch root has no shell for the %pre, which rpm runs inside the root; the install-time
# check is preinst_test.sh's.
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
first_two=$(echo $levels | cut -d' ' -f2-3)
all=$(for level in $first_two; do ls "$scratch/top-$level"/RPMS/*/*.rpm; done)
requires=$(for rpm in $all; do rpm -qp --requires "$rpm"; done | grep -v -e '^rpmlib(' -e '^veskrun' | sort -u)
{
    echo "Name: system-stand-in"
    echo "Version: 1"
    echo "Release: 1"
    echo "Summary: what the packages require of the system"
    echo "License: MIT"
    echo "BuildArch: noarch"
    echo "$requires" | sed 's/^/Provides: /'
    echo "%description"
    echo "What the packages require of the system."
    echo "%files"
} >"$scratch/system.spec"
rpmbuild -bb --quiet --define "_topdir $scratch/top-system" "$scratch/system.spec" >"$scratch/system.log" 2>&1 ||
    { cat "$scratch/system.log" >&2; fail "the system stand-in package could not be made"; }
rpm_root -i "$scratch"/top-system/RPMS/noarch/*.rpm || fail "the system stand-in package did not install"
pair() { ls "$scratch/top-$1"/RPMS/*/*.rpm; }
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
set -- $first_two
switch_to "$1"
switch_to "$2"
switch_to "$1"
# The -debuginfo of one level, left behind by `rpm -e` of its program, refuses the other level's
# pair, rather than a file of the other -debuginfo failing halfway, either way.
stale_refuses() { # LEVEL OTHER
    switch_to "$1"
    rpm_root -e "$(names "$1" | grep -v -- -debuginfo)" >/dev/null || fail "rpm -e of the $1 program failed"
    if rpm_root -i $(pair "$2") >"$scratch/refused.log"; then
        fail "the $2 pair installed beside the $1 -debuginfo"
    fi
    grep -q 'conflicts with' "$scratch/refused.log" || { cat "$scratch/refused.log" >&2; fail "the $2 pair refused, but not for a conflict"; }
    echo "rpm recipe test: a stale $1 -debuginfo refuses the $2 pair: $(grep 'conflicts with' "$scratch/refused.log" | head -1 | sed 's/^[[:space:]]*//')"
}
stale_refuses "$1" "$2"
stale_refuses "$2" "$1"
echo "rpm recipe test: rpm switched $1 -> $2 -> $1 with their -debuginfo, the debug information the program's each time"
