#!/bin/sh
# SPDX-License-Identifier: MIT
# A default edited in src/config/settings.cmake, or in the level table's default list, reaches
# a build configured before the edit at its next build, and a value given with -D stays. In a
# copy of the source: one build with the defaults and one with -D values, each built; then the
# defaults edited and both built again, as a developer does (no cache removed, no -D repeated).
# The new level list leaves out the old first level, which the install level followed.
# Usage: settings_follow_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
src=$scratch/src
mkdir "$src"
(cd "$1" && tar --exclude=./build --exclude=./.git -cf - .) | tar -xf - -C "$src"

# Builds BUILD's first level and prints its version line and the build's levels.
built() { # BUILD
    # Any target runs the reconfiguration that an edit calls for; the level list follows it.
    cmake --build "$1" --target vesk-standin >"$scratch/build.log" 2>&1 ||
        { cat "$scratch/build.log" >&2; fail "building $1 failed"; }
    level=$(head -1 "$1/levels.txt" | cut -d' ' -f1)
    cmake --build "$1" --target "Veskrun-$level" >"$scratch/build.log" 2>&1 ||
        { cat "$scratch/build.log" >&2; fail "building $1 failed"; }
    echo "$("$1/$level/Veskrun" --version) / $(cut -d' ' -f1 "$1/levels.txt" | tr '\n' ' ')"
}
expect() { # BUILD WANT
    got=$(built "$1")
    [ "$got" = "$2" ] || fail "$(basename "$1"): '$got', not '$2'"
}
configure() { # BUILD OPTIONS...
    b=$1
    shift
    cmake -S "$src" -B "$b" -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF "$@" >"$scratch/configure.log" 2>&1 ||
        { cat "$scratch/configure.log" >&2; fail "configuring $b failed"; }
}
# The defaults as the source has them, so that a release edits nothing here.
setting() { sed -n "s/^veskrun_setting($1 \"\\([^\"]*\\)\".*/\\1/p" "$src/src/config/settings.cmake"; }
major=$(setting VERSION_MAJOR) minor=$(setting VERSION_MINOR)
year=$(setting RELEASE_YEAR) month=$(setting RELEASE_MONTH) day=$(setting RELEASE_DAY)
levels=$(sed -n 's/^    set(default_levels \(x86-64.*\))$/\1/p' "$src/cmake/levels.cmake")
[ -n "$major" ] && [ -n "$minor" ] && [ -n "$year" ] && [ -n "$month" ] && [ -n "$day" ] && [ -n "$levels" ] ||
    fail "the defaults to edit are not where this test looks"
configure "$scratch/defaults"
configure "$scratch/given" -DVERSION_MINOR=5.5 -DVESKRUN_LEVELS=x86-64-v3
expect "$scratch/defaults" "Veskrun (VESK) version $major.$minor ($year-$month-$day) / $levels "
expect "$scratch/given" "Veskrun (VESK) version $major.5.5 ($year-$month-$day) / x86-64-v3 "

sed -i -e "s/^veskrun_setting(VERSION_MINOR \"$minor\"/veskrun_setting(VERSION_MINOR \"9.9\"/" \
       -e "s/^veskrun_setting(RELEASE_YEAR \"$year\"/veskrun_setting(RELEASE_YEAR \"2031\"/" "$src/src/config/settings.cmake"
sed -i "s/^    set(default_levels $levels)\$/    set(default_levels x86-64 x86-64-v4)/" "$src/cmake/levels.cmake"
grep -q '"9.9"' "$src/src/config/settings.cmake" && grep -q 'default_levels x86-64 x86-64-v4)' "$src/cmake/levels.cmake" ||
    fail "the defaults to edit are not where this test looks"
expect "$scratch/defaults" "Veskrun (VESK) version $major.9.9 (2031-$month-$day) / x86-64 x86-64-v4 "
expect "$scratch/given" "Veskrun (VESK) version $major.5.5 (2031-$month-$day) / x86-64-v3 "

echo "settings follow test: edited defaults reached the existing build; the -D values stayed"
