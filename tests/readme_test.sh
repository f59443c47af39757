#!/bin/sh
# SPDX-License-Identifier: MIT
# What the README states about the build's defaults is what the build defaults to: its table of
# settings (the release among them, and the file names that carry it), where to report faults,
# the longest package option, the built-in home in its examples, the levels x86-64 knows and
# chooses by default, the table of archives against the presets, the build tree's programs and
# the packages named for them. The defaults are read from the source's own files, where no -D
# of the build under test reaches them.
# Usage: readme_test.sh SOURCE_DIR
set -u
keep_going=yes
. "$(dirname "$0")/lib.sh"
readme=$1/README.md settings=$1/src/config/settings.cmake
expect() { # WHAT GOT WANTED
    [ "$2" = "$3" ] || fail "$1 is '$2'; the build's is '$3'"
}
setting() { sed -n "s/^set($1 \"\\([^\"]*\\)\" CACHE.*/\\1/p" "$settings"; }
limit() { sed -n "s/^set($1 \\([0-9]*\\)).*/\\1/p" "$settings"; }
# The README as one line, for sentences that wrap.
text=$(tr '\n' ' ' <"$readme")
match() { printf '%s\n' "$text" | sed -n "s/.*$1.*/\\1/p"; } # PATTERN with one \(group\)

# The table of settings: a row for every setting of settings.cmake, with its default, and no
# row for anything else.
names=$(sed -n 's/^set(\([A-Z_]*\) "[^"]*" CACHE.*/\1/p' "$settings")
[ -n "$names" ] || fail "found no set(NAME \"default\" CACHE ...) line in src/config/settings.cmake"
table=$(sed -n '/^| setting | default | use |$/,/^$/p' "$readme" | sed '1,2d;/^$/d')
[ -n "$table" ] || fail "found no table of settings (\"| setting | default | use |\")"
for name in $names; do
    row=$(printf '%s\n' "$table" | grep -F "\`$name\`" | head -1)
    [ -n "$row" ] || { fail "the table of settings has no row for $name"; continue; }
    # The name's place among the row's names picks its value among the row's values.
    at=$(printf '%s\n' "$row" | cut -d'|' -f2 | grep -o '`[A-Z_]*`' | grep -nx "\`$name\`" | cut -d: -f1)
    values=$(printf '%s\n' "$row" | cut -d'|' -f3)
    if [ "$(echo $values)" = empty ]; then
        value=""
    else
        value=$(printf '%s\n' "$values" | grep -o '`[^`]*`' | sed -n "${at}p" | tr -d '`')
    fi
    expect "the README's default of $name" "$value" "$(setting "$name")"
done
for name in $(printf '%s\n' "$table" | cut -d'|' -f2 | grep -o '`[A-Z_]*`' | tr -d '`'); do
    echo "$names" | grep -qx "$name" || fail "the table of settings has a row for $name, which settings.cmake does not set"
done

# The release: every file name of the README that carries a version carries the settings'.
version="$(setting VERSION_MAJOR).$(setting VERSION_MINOR)"
versioned=$(grep -o "veskrun[-a-z0-9_]*[-_][0-9][0-9]*\.[0-9][0-9]*[.0-9]*" "$readme")
[ -n "$versioned" ] || fail "found no file name with a version (veskrun-<version>.tar.gz, ...)"
for file in $versioned; do
    expect "the version of $file" "$(echo "$file" | grep -o '[0-9][0-9]*\.[0-9][.0-9]*[0-9]')" "$version"
done

# The contact and the home page, where the README says to report faults.
expect "the contact to report faults to" "$(match 'Report faults to `\([^`]*\)`, or through the home page,')" "$(setting VESKRUN_CONTACT)"
expect "the home page to report faults through" "$(match 'Report faults to `[^`]*`, or through the home page, `\([^`]*\)`')" \
    "$(setting VESKRUN_HOMEPAGE)"
# The limits: the longest --default-packages= option.
expect "the longest --default-packages= option" "$(match '(at most \([0-9]*\) characters for the whole option)')" \
    "$(limit VESKRUN_PACKAGE_OPTION_MAX)"

# The built-in home: the environment table, and every launcher path its examples start.
home=$(setting DEFAULT_HOME)
expect "the built-in home in the table of the environment" "$(match 'unset or empty: the built-in default `\([^`]*\)`')" "$home"
for launcher in $(grep -o '\(^\|`\)/[^ `'"'"']*/bin/VESK ' "$readme" | tr -d '`' | grep -v /dry-run/); do
    expect "a launcher path in the examples" "$launcher" "$home/bin/VESK"
done

# The levels: those the README offers on x86-64, and its default.
known=$(awk '$1 == "level" { print $2 }' "$1/cmake/levels.txt" | tr '\n' ' ')
default=$(sed -n 's/^    set(default_levels \(x86-64.*\))$/\1/p' "$1/cmake/levels.cmake" | tr ' ' ';')
offered=$(match 'on x86-64 any of \([^;]*\); the default is' | grep -o '`[^`]*`' | tr -d '`' | tr '\n' ' ')
expect "the levels the README offers" "$offered" "$known"
expect "the README's default list of levels" "$(match 'on x86-64 any of [^;]*; the default is `\([^`]*\)`')" "$default"
expect "the archive table's default" "$(sed -n 's/^| [^|]* | [^|]* | `\([^`]*\)` (the default) |.*/\1/p' "$readme")" "$default"
# The table of archives: each row's levels are what its configure preset builds, and the first of
# them is the archive's baseline; every preset that chooses levels has its row.
presets=$(sed -n 's/^ *{"name": "\([^"]*\)".*"VESKRUN_LEVELS": "\([^"]*\)".*/\1 \2/p' "$1/CMakePresets.json")
[ -n "$presets" ] || fail "found no configure preset with VESKRUN_LEVELS in CMakePresets.json"
rows=$(sed -n 's/^| \([^|]*\) | \(x86-64[-v0-9]*\) | `\([^`]*\)`[^|]* | `\([a-z0-9-]*\)` |.*/\4 \3 \2 \1/p' "$readme")
[ -n "$rows" ] || fail "found no row of the table of archives (\"| <archive> | <baseline> | \`<levels>\` | \`<preset>\` |\")"
printf '%s\n' "$rows" | while read -r preset levels baseline archive; do
    built=$(printf '%s\n' "$presets" | sed -n "s/^$preset //p")
    [ -n "$built" ] || fail "the row for $archive names the preset $preset, which chooses no levels in CMakePresets.json"
    [ "$levels" = "$built" ] || fail "the README's row for $archive gives the levels '$levels'; its preset $preset builds '$built'"
    [ "${levels%%;*}" = "$baseline" ] || fail "the README's row for $archive gives the baseline $baseline, and the first of its levels is ${levels%%;*}"
done
for preset in $(printf '%s\n' "$presets" | cut -d' ' -f1); do
    printf '%s\n' "$rows" | grep -q "^$preset " || fail "the table of archives has no row for the preset $preset"
done

# The programs of a default build, and the packages of the levels after the first.
programs=$(grep -o 'build/default/[^/`]*/Veskrun' "$readme" | awk -F/ '!seen[$3]++ { print $3 }' | tr '\n' ';')
expect "the levels of build/default/<level>/Veskrun" "${programs%;}" "$default"
later=${default#*;}
[ "$later" != "$default" ] || later=""
expect "the levels of the packages named veskrun-<level>" "$(grep -o '`veskrun-[a-z0-9_-]*`' "$readme" | sed 's/`veskrun-//;s/`//' | tr '\n' ';' | sed 's/;$//')" "$later"
install_level=$(match '-DVESKRUN_INSTALL_LEVEL=\([^`]*\)`')
if [ -n "$install_level" ]; then
    case ";$later;" in *";$install_level;"*) ;; *) fail "-DVESKRUN_INSTALL_LEVEL=$install_level is no level after the first of the default list ($default)" ;; esac
fi
[ "$failed" -eq 0 ] && echo "readme test: ok"
exit "$failed"
