#!/bin/sh
# SPDX-License-Identifier: MIT
# NEWS.md is the history: every release it heads ("## <version> (<YYYY-MM-DD>)") has its entry
# in the Debian changelog and in the RPM recipe's %changelog (when given), in NEWS.md's order (newest
# first), dated as NEWS.md dates it, signed by the build's contact, with one item for each of
# the release's paragraphs and list items. NEWS.md's newest release is the build's, version and
# date: a build of a version NEWS.md does not head fails, saying the heading it lacks.
# Usage: changelog_test.sh NEWS.md DEBIAN_CHANGELOG [RPM_RECIPE]
# Environment: VESKRUN_VERSION, VESKRUN_RELEASE_DATE (YYYY-MM-DD), VESKRUN_CONTACT
set -eu
. "$(dirname "$0")/lib.sh"
news=$1 debian=$2 recipe=${3:-}

# "<version> <date> <items>", newest first, from NEWS.md.
awk '
    function end() { if (version != "") print version, date, items }
    /^## [0-9][^ ]* \([0-9-]+\)$/ { end(); version = $2; date = substr($3, 2, 10); items = 0; item = 0; next }
    /^#/ { end(); version = ""; next }
    version == "" { next }
    /^- / { items++; item = 1; next }
    /^ *$/ { item = 0; next }
    !item { items++; item = 1 }
    END { end() }' "$news" >"$scratch/news"
[ -s "$scratch/news" ] || fail "$news heads no release"
newest=$(head -1 "$scratch/news" | cut -d' ' -f1,2)
[ "$newest" = "$VESKRUN_VERSION $VESKRUN_RELEASE_DATE" ] ||
    fail "$news has no section '## $VESKRUN_VERSION ($VESKRUN_RELEASE_DATE)' on top (its newest is '## ${newest% *} (${newest#* })')"
cp "$scratch/news" "$scratch/want"

# The same three columns read off each changelog, the dates turned back into YYYY-MM-DD after
# checking that each is written as its format has it.
gzip -dcf "$debian" | awk '
    /^[a-z0-9.+-]+ \(.*\) unstable; urgency=medium$/ { version = substr($2, 2, length($2) - 2); items = 0; next }
    /^  \* / { items++; next }
    /^ -- / { sub(/^ -- /, ""); split($0, parts, "  "); print version "|" parts[1] "|" parts[2] "|" items }' |
    while IFS='|' read -r version who when items; do
        [ "$who" = "$VESKRUN_CONTACT" ] || fail "Debian changelog: $version signed by '$who'"
        day=$(date -ud "$when" +%F)
        [ "$(date -ud "$day" -R)" = "$when" ] || fail "Debian changelog: $version dated '$when'"
        echo "$version $day $items"
    done >"$scratch/debian"
[ -z "$recipe" ] || sed -n '/^%changelog$/,$p' "$recipe" | awk '
    function end() { if (version != "") print version "|" when "|" who "|" items }
    /^\* / { end(); items = 0; n = split($0, w, " "); version = w[n]; sub(/-1$/, "", version)
             when = w[2] " " w[3] " " w[4] " " w[5]; who = $0; sub(/^\* [^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", who)
             sub(/ - [^ ]+$/, "", who); next }
    /^- / { items++ }
    END { end() }' |
    while IFS='|' read -r version when who items; do
        [ "$who" = "$VESKRUN_CONTACT" ] || fail "%changelog: $version signed by '$who'"
        day=$(date -ud "$when" +%F)
        [ "$(date -ud "$day" '+%a %b %d %Y')" = "$when" ] || fail "%changelog: $version dated '$when'"
        echo "$version $day $items"
    done >"$scratch/rpm"

for log in debian ${recipe:+rpm}; do
    cmp -s "$scratch/want" "$scratch/$log" || fail "the $log changelog's entries (version, date, items) are not NEWS.md's:
$(diff "$scratch/want" "$scratch/$log")"
done
echo "changelog test: $(wc -l <"$scratch/want") releases in NEWS.md order in both changelogs"
