#!/bin/bash
# SPDX-License-Identifier: MIT
# One list of options, wherever it is written for a reader: the usage text that Veskrun prints is
# the reference (tests/support/usage_options.sh), and the manual page's OPTIONS, as mandoc
# renders it, and the README's table of Veskrun's own options (and -e) must name exactly its options, no
# more and no fewer; NEWS.md names each; and the zsh and fish completions describe them as the
# usage text does. (What
# each shell's completion lists is checked where it is typed: completion_test.sh.)
# Usage: option_list_test.sh SOURCE_DIR VESKRUN MANUAL_PAGE      (VESKRUN_EMULATOR: how to run it)
set -u
keep_going=yes
. "$(dirname "$0")/lib.sh"
source_dir=$1 veskrun=$2 page=$3
words() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' '; }
compare() { # WHERE WANTED GOT
    local wanted got
    wanted=$(echo "$2" | words) got=$(echo "$3" | words)
    [ "$wanted" = "$got" ] && return
    fail "$1 names '$got'; the usage text names '$wanted'"
}

options="$source_dir/tests/support/usage_options.sh"
all=$("$options" "$veskrun" | tr '\n' ' ')
own=$("$options" --own "$veskrun" | tr '\n' ' ')
[ -n "$own" ] && [ "$all" != "$own" ] || fail "no options found in the usage text: '$all'"

# The manual page: the options its OPTIONS section names, as rendered. The page writes the
# option with its value (--default-packages=list) and without (--default-packages), so names
# are compared without the equals sign.
if command -v mandoc >/dev/null; then
    got=$(mandoc -T ascii "$page" | col -b | sed -n '/^OPTIONS/,/^[A-Z]/p' |
        grep -oE '(^|[ (])--?[a-z][a-z-]*' | sed -E 's/^[ (]//' | sort -u)
    compare "the manual page's OPTIONS" "${all//=/}" "$got"
else
    fail "mandoc is not installed (Debian package mandoc)"
fi

# The README's table of Veskrun's own options, -e among them: its first column.
got=$(sed -n "/^Veskrun's own options:/,/^$/{/^Veskrun's own options:/n;p}" "$source_dir/README.md" | grep '^| `' |
    cut -d'|' -f2 | grep -oE '`--?[a-z][a-z-]*=?' | tr -d '`')
compare "the README's table of Veskrun's own options" "$own $(echo "$all" | tr ' ' '\n' | grep -x -- -e)" "$got"

# NEWS.md names every option the usage text names: an option is news in the release that adds it.
got=$(grep -oE -- '`--?[a-z][a-z-]*=?' "$source_dir/NEWS.md" | tr -d '`' | sort -u)
missing=$(comm -23 <(echo "$all" | tr ' ' '\n' | sed '/^$/d' | sort -u) <(echo "$got"))
[ -z "$missing" ] || fail "NEWS.md does not name $(echo $missing)"

# The descriptions the zsh and fish completions give the options of the usage text: the usage
# text's own, but for the case of the first letter.
described() { sed 's/\t\(.\)/\t\L\1/' | sort; }
wanted=$("$options" --described "$veskrun" | described)
got=$(sed "s/'\\\\''/'/g" "$source_dir/completions/_Veskrun" |
    sed -nE "s/^  '(\([^)]*\))?(--[a-z-]+=?)\[([^]]*)\].*/\2\t\3/p" | described)
[ "$got" = "$wanted" ] || fail "zsh's descriptions differ from the usage text's: $(diff <(echo "$wanted") <(echo "$got"))"
got=$(sed -nE -e "s/.* -l ([a-z-]+) .*-d ['\"](.*)['\"]$/--\1\t\2/p" \
    -e "s/.* -a (--[a-z-]+=) .*-d ['\"](.*)['\"]$/\1\t\2/p" "$source_dir/completions/Veskrun.fish" | described)
[ "$got" = "$wanted" ] || fail "fish's descriptions differ from the usage text's: $(diff <(echo "$wanted") <(echo "$got"))"

[ "$failed" -eq 0 ] && echo "option list test: ok ($(echo $all | wc -w) options, $(echo $own | wc -w) of them Veskrun's own)"
exit "$failed"
