#!/bin/sh
# SPDX-License-Identifier: MIT
# NEWS.md is the history: its newest release ("## <version> (<YYYY-MM-DD>)") is the version and
# date src/config/settings.cmake gives the build, and every release it heads has its entry in
# the committed debian/changelog and in veskrun.spec's %changelog, in NEWS.md's order (newest
# first), dated as NEWS.md dates it, with one item for each of the release's paragraphs and list
# items. Each changelog is checked where the tree has it.
# Usage: changelog_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
news=$1/NEWS.md debian=$1/debian/changelog recipe=$1/veskrun.spec

# "<version> <date> <items>", newest first, from NEWS.md.
awk '
    function end() { if (version != "") print version, date, items }
    /^## [0-9][^ ]* \([0-9-]+\)$/ { end(); version = $2; date = substr($3, 2, 10); items = 0; item = 0; next }
    /^#/ { end(); version = ""; next }
    version == "" { next }
    /^- / { items++; item = 1; next }
    /^ *$/ { item = 0; next }
    !item { items++; item = 1 }
    END { end() }' "$news" >"$scratch/want"
[ -s "$scratch/want" ] || fail "$news heads no release"
setting() { sed -n "s/^set($2 \"\\([^\"]*\\)\" CACHE.*/\\1/p" "$1/src/config/settings.cmake"; }
built="$(setting "$1" VERSION_MAJOR).$(setting "$1" VERSION_MINOR) $(setting "$1" RELEASE_YEAR)-$(setting "$1" RELEASE_MONTH)-$(setting "$1" RELEASE_DAY)"
newest=$(head -1 "$scratch/want" | cut -d' ' -f1,2)
[ "$newest" = "$built" ] ||
    fail "NEWS.md's newest release is '## ${newest% *} (${newest#* })', src/config/settings.cmake's '## ${built% *} (${built#* })'"

# The same three columns read off each changelog (the package's revision left off the
# version), the dates turned back into YYYY-MM-DD after checking that each is written as its
# format has it.
# Reads "<version>|<date as written>|<items>" lines; writes "<version> <YYYY-MM-DD> <items>".
dated() { # NAME DATE_FORMAT
    while IFS='|' read -r version when items; do
        day=$(LC_ALL=C date -ud "$when" +%F)
        [ "$(LC_ALL=C date -ud "$day" "$2")" = "$when" ] || fail "$1: $version dated '$when'"
        echo "$version $day $items"
    done
}
checked=""
if [ -f "$debian" ]; then
    awk '
        /^[a-z0-9.+-]+ \(.*\) [A-Za-z-]+; urgency=[a-z]+$/ { version = substr($2, 2, length($2) - 2); sub(/-[^-]+$/, "", version); items = 0; next }
        /^  \* / { items++; next }
        /^ -- / { sub(/^ -- /, ""); split($0, parts, "  "); print version "|" parts[2] "|" items }' "$debian" |
        dated debian/changelog -R >"$scratch/debian"
    checked="$checked debian"
else
    echo "changelog test: no debian/changelog in this tree; not checked"
fi
if [ -f "$recipe" ]; then
    sed -n '/^%changelog$/,$p' "$recipe" | awk '
        function end() { if (version != "") print version "|" when "|" items }
        /^\* / { end(); items = 0; n = split($0, w, " "); version = w[n]; sub(/-[^-]+$/, "", version)
                 when = w[2] " " w[3] " " w[4] " " w[5]; next }
        /^- / { items++ }
        END { end() }' |
        dated veskrun.spec '+%a %b %d %Y' >"$scratch/rpm"
    checked="$checked rpm"
else
    echo "changelog test: no veskrun.spec in this tree; its %changelog not checked"
fi

for log in $checked; do
    cmp -s "$scratch/want" "$scratch/$log" || fail "the $log changelog's entries (version, date, items) are not NEWS.md's:
$(diff "$scratch/want" "$scratch/$log")"
done
echo "changelog test: $(wc -l <"$scratch/want") releases of NEWS.md, the newest the build's, in:${checked:- no changelog}"
