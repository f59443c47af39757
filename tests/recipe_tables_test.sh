#!/bin/sh
# SPDX-License-Identifier: MIT
# veskrun.spec is the one RPM recipe of the tree (rpmbuild -ta takes the tarball's only one), and
# what it carries of other files is theirs as they are: cmake/levels.txt's level rows, NEWS.md's
# newest version, the committed defaults of the contact and the home page (Packager:, URL:),
# and a default level that the table has.
# Usage: recipe_tables_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
cd "$1"
recipe=veskrun.spec
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    recipes=$(git ls-files '*.spec' | tr '\n' ' ')
    [ "$recipes" = "$recipe " ] || fail "the tree tracks the recipes '$recipes', not $recipe alone"
fi
grep '^level ' cmake/levels.txt >"$scratch/table"
sed -n '/^local rows = \[\[$/,/^\]\]$/p' $recipe | grep '^level ' >"$scratch/recipe" || true
cmp -s "$scratch/table" "$scratch/recipe" || fail "$recipe's level rows are not cmake/levels.txt's:
$(diff "$scratch/table" "$scratch/recipe")"
default=$(sed -n 's/^%{!?veskrun_level:%global veskrun_level \(.*\)}$/\1/p' $recipe)
plain=$(sed -n 's/^%{!?veskrun_plain_level:%global veskrun_plain_level \(.*\)}$/\1/p' $recipe)
for level in "$default" "$plain"; do
    grep -q "^level  *$level " "$scratch/table" || fail "$recipe's default level '$level' is not in cmake/levels.txt"
done
field() { sed -n "s/^$1:[[:space:]]*//p" $recipe; }
news=$(sed -n 's/^## \([0-9][^ ]*\) (.*$/\1/p' NEWS.md | head -1)
[ "$(field Version)" = "$news" ] || fail "$recipe's Version: is $(field Version), NEWS.md's newest release $news"
setting() { sed -n "s/^veskrun_setting($1 \"\([^\"]*\)\".*/\1/p;s/^set($1 \"\([^\"]*\)\" CACHE.*/\1/p" src/config/settings.cmake; }
[ "$(field URL)" = "$(setting VESKRUN_HOMEPAGE)" ] || fail "$recipe's URL: is $(field URL), VESKRUN_HOMEPAGE's default $(setting VESKRUN_HOMEPAGE)"
packager=$(sed -n 's/^%{!?packager:%global packager \(.*\)}$/\1/p' $recipe)
[ "$packager" = "$(setting VESKRUN_CONTACT)" ] || fail "$recipe's packager is '$packager', VESKRUN_CONTACT's default '$(setting VESKRUN_CONTACT)'"
echo "recipe tables test: $recipe alone, with cmake/levels.txt's $(wc -l <"$scratch/table") levels, version $news, the default contact and home page"
