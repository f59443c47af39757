#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures the project with settings it must refuse (too long for their buffers, a relative
# or empty home, an unknown level, the tests without GoogleTest, a release date that is none)
# and checks that each stops the configuration with a clear message; with settings that just
# fit, which it must take; with another home, prefix and release, which the manual page must
# follow; and with a distribution's hardening in CXXFLAGS, which the compile lines must keep
# as given. The limits come from the build under test.
# Usage: configure_test.sh SOURCE_DIR LAUNCHER_PATH_MAX ASSIGNMENT_MAX   (MANDOC: mandoc, if any)
set -u
keep_going=yes
. "$(dirname "$0")/lib.sh"
source=$1 launcher_path_max=$2 assignment_max=$3
build=$scratch/build
configure() { # OPTIONS...: configures a fresh build; its output in $scratch/log
    rm -rf "$build"
    cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF "$@" >"$scratch/log" 2>&1
}
refused() { # MESSAGE OPTIONS...
    message=$1
    shift
    if configure "$@"; then
        fail "configuring with $* succeeded; it should have failed"
    elif ! tr -s ' \n' '  ' <"$scratch/log" | grep -qF -- "$message"; then # CMake wraps its messages
        fail "configuring with $* failed without saying \"$message\": $(cat "$scratch/log")"
    fi
}
taken() { # WHAT OPTIONS...
    what=$1
    shift
    configure "$@" || fail "configuring with $what failed: $(cat "$scratch/log")"
}
long() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# "VESK_ARCH=/" + the name fills one assignment; "/" + the home + "/bin/VESK" the launcher path.
arch_at_limit=$(long $((assignment_max - 11)) a)
home_at_limit=/$(long $((launcher_path_max - 10)) h)
taken "settings that just fit" "-DBUILD_ARCH=$arch_at_limit" "-DDEFAULT_HOME=$home_at_limit"
refused "BUILD_ARCH is too long" "-DBUILD_ARCH=${arch_at_limit}a"
refused "DEFAULT_HOME is too long" "-DDEFAULT_HOME=${home_at_limit}h"
refused 'unknown level "x86-64-v9"' -DVESKRUN_LEVELS=x86-64-v9
refused 'DEFAULT_HOME must be an absolute path, not "relhome"' -DDEFAULT_HOME=relhome
refused 'DEFAULT_HOME must be an absolute path, not ""' -DDEFAULT_HOME=
refused "the release date, 2026-02-30, is not a date" -DRELEASE_YEAR=2026 -DRELEASE_MONTH=02 -DRELEASE_DAY=30
refused "the release date, 2026-12-8, is not a date" -DRELEASE_YEAR=2026 -DRELEASE_MONTH=12 -DRELEASE_DAY=8
# Without GoogleTest the tests cannot be built: the message says how to build without them,
# and that way configures.
refused "or build without the tests: -DBUILD_TESTING=OFF" -DBUILD_TESTING=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "-DVESKRUN_GTEST_SOURCE=$scratch/no-googletest"
taken "-DBUILD_TESTING=OFF and no GoogleTest" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "-DVESKRUN_GTEST_SOURCE=$scratch/no-googletest"

# The manual page names the configured home, prefix and release.
taken "another home, prefix and release" -DDEFAULT_HOME=/opt/site/vesk-home -DCMAKE_INSTALL_PREFIX=/opt/site/prefix \
    -DVERSION_MAJOR=7 -DVERSION_MINOR=3.1 -DRELEASE_YEAR=2026 -DRELEASE_MONTH=12 -DRELEASE_DAY=08
page=$build/doc/Veskrun.1
for expected in ".Pa /opt/site/vesk-home ." ".It Pa /opt/site/vesk-home/bin/VESK" \
    ".Pa /opt/site/prefix/libexec/veskrun/dry-run ," "#!/opt/site/prefix/bin/Veskrun" ".Os Veskrun 7.3.1" \
    ".Dd December 8, 2026"; do
    grep -qF -- "$expected" "$page" || fail "the manual page of a build with another home, prefix and release lacks \"$expected\""
done
if [ -n "${MANDOC:-}" ]; then
    lint=$("$MANDOC" -T lint "$page" 2>&1 | grep -vE 'mandoc.db lacks|operating system explicitly specified')
    [ -z "$lint" ] || fail "mandoc -T lint on that page: $lint"
fi

# A distribution's hardening in its flags stays as given: no other fortification level, stack
# protector or control-flow protection after it on the compile line.
export CXXFLAGS="-O2 -D_FORTIFY_SOURCE=3 -fstack-protector-all -fcf-protection=return"
taken "a distribution's CXXFLAGS"
line=$(grep -m1 -o '"command": "[^"]*/main\.cpp' "$build/compile_commands.json")
for given in -D_FORTIFY_SOURCE=3 -fstack-protector-all -fcf-protection=return; do
    case $line in *" $given "*) ;; *) fail "the compile line lacks the CXXFLAGS' $given: $line" ;; esac
done
for lowered in -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong "-fcf-protection "; do
    case $line in *" $lowered"*) fail "the compile line adds $lowered to the CXXFLAGS' hardening: $line" ;; esac
done
[ "$failed" -eq 0 ] && echo "configure test: ok"
exit "$failed"
