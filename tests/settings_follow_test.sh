#!/bin/sh
# SPDX-License-Identifier: MIT
# The settings are plain cache entries: a value a build's cache holds stays whatever it equals
# (a -D value equal to the default too) when the defaults in src/config/settings.cmake and the
# level list's in cmake/levels.cmake are edited and the build reconfigures; `cmake --fresh`
# takes the new defaults. In a copy of the source, what config.h and the level list say.
# Usage: settings_follow_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
src=$scratch/src
mkdir "$src"
# Without the build trees (theirs have a CMakeCache.txt), wherever they are.
(cd "$1" && tar --exclude=./.git --exclude-tag-all=CMakeCache.txt -cf - .) | tar -xf - -C "$src"

configure() { # BUILD OPTIONS...
    b=$1
    shift
    cmake -S "$src" -B "$b" -DBUILD_TESTING=OFF -DVESKRUN_BENCH=OFF "$@" >"$scratch/configure.log" 2>&1 ||
        { cat "$scratch/configure.log" >&2; fail "configuring $b failed"; }
}
# BUILD's home, version and levels.
settings() { # BUILD
    sed -n 's/^#define \(DEFAULT_HOME\|VERSION_MINOR\) "\(.*\)"$/\2/p' "$1/generated/config.h" | tr '\n' ' '
    cut -d' ' -f1 "$1/levels.txt" | tr '\n' ' '
}
expect() { # BUILD WANT
    got=$(settings "$1")
    [ "$got" = "$2" ] || fail "$(basename "$1"): '$got', not '$2'"
}
default() { sed -n "s/^set($1 \"\\([^\"]*\\)\" CACHE.*/\\1/p" "$src/src/config/settings.cmake"; }
home=$(default DEFAULT_HOME) minor=$(default VERSION_MINOR)
levels=$(sed -n 's/^    set(default_levels \(x86-64.*\))$/\1/p' "$src/cmake/levels.cmake")
[ -n "$home" ] && [ -n "$minor" ] && [ -n "$levels" ] || fail "the defaults to edit are not where this test looks"

configure "$scratch/defaults"
configure "$scratch/given" -DDEFAULT_HOME="$home" -DVERSION_MINOR=5.5 "-DVESKRUN_LEVELS=$(echo "$levels" | tr ' ' ';')"
expect "$scratch/defaults" "$home $minor $levels "
expect "$scratch/given" "$home 5.5 $levels "

sed -i -e "s|^set(DEFAULT_HOME \"$home\"|set(DEFAULT_HOME \"/opt/new-home\"|" \
       -e "s|^set(VERSION_MINOR \"$minor\"|set(VERSION_MINOR \"9.9\"|" "$src/src/config/settings.cmake"
sed -i "s/^    set(default_levels $levels)\$/    set(default_levels x86-64 x86-64-v4)/" "$src/cmake/levels.cmake"
[ "$(default DEFAULT_HOME) $(default VERSION_MINOR)" = "/opt/new-home 9.9" ] &&
    grep -q 'default_levels x86-64 x86-64-v4)' "$src/cmake/levels.cmake" || fail "the defaults to edit are not where this test looks"
configure "$scratch/defaults"
configure "$scratch/given"
expect "$scratch/defaults" "$home $minor $levels "
expect "$scratch/given" "$home 5.5 $levels "
configure "$scratch/defaults" --fresh
expect "$scratch/defaults" "/opt/new-home 9.9 x86-64 x86-64-v4 "
echo "settings follow test: the cache's values stayed when the defaults changed; --fresh took the new ones"
