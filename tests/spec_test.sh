#!/bin/sh
# SPDX-License-Identifier: MIT
# veskrun.spec is the one RPM spec of the tree (rpmbuild -ta takes the tarball's only one), and
# what it carries of other files is theirs as they are: cmake/levels.txt's level rows, NEWS.md's
# newest version, the committed defaults of the contact and the home page (Packager:, URL:),
# and a default level that the table has.
# Usage: spec_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
cd "$1"
spec=veskrun.spec
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    specs=$(git ls-files '*.spec' | tr '\n' ' ')
    [ "$specs" = "$spec " ] || fail "the tree tracks the specs '$specs', not $spec alone"
fi
grep '^level ' cmake/levels.txt >"$scratch/table"
sed -n '/^local rows = \[\[$/,/^\]\]$/p' $spec | grep '^level ' >"$scratch/spec" || true
cmp -s "$scratch/table" "$scratch/spec" || fail "$spec's level rows are not cmake/levels.txt's:
$(diff "$scratch/table" "$scratch/spec")"
default=$(sed -n 's/^%{!?veskrun_level:%global veskrun_level \(.*\)}$/\1/p' $spec)
plain=$(sed -n 's/^%{!?veskrun_plain_level:%global veskrun_plain_level \(.*\)}$/\1/p' $spec)
for level in "$default" "$plain"; do
    grep -q "^level  *$level " "$scratch/table" || fail "$spec's default level '$level' is not in cmake/levels.txt"
done
field() { sed -n "s/^$1:[[:space:]]*//p" $spec; }
news=$(sed -n 's/^## \([0-9][^ ]*\) (.*$/\1/p' NEWS.md | head -1)
[ "$(field Version)" = "$news" ] || fail "$spec's Version: is $(field Version), NEWS.md's newest release $news"
setting() { sed -n "s/^veskrun_setting($1 \"\([^\"]*\)\".*/\1/p;s/^set($1 \"\([^\"]*\)\" CACHE.*/\1/p" src/config/settings.cmake; }
[ "$(field URL)" = "$(setting VESKRUN_HOMEPAGE)" ] || fail "$spec's URL: is $(field URL), VESKRUN_HOMEPAGE's default $(setting VESKRUN_HOMEPAGE)"
packager=$(sed -n 's/^%{!?packager:%global packager \(.*\)}$/\1/p' $spec)
[ "$packager" = "$(setting VESKRUN_CONTACT)" ] || fail "$spec's packager is '$packager', VESKRUN_CONTACT's default '$(setting VESKRUN_CONTACT)'"
echo "spec test: $spec alone, with cmake/levels.txt's $(wc -l <"$scratch/table") levels, version $news, the default contact and home page"
