#!/bin/bash
# SPDX-License-Identifier: MIT
# One list of options, wherever it is written for a reader: the usage text that Veskrun prints is
# the reference (tests/support/usage_options.sh), and the manual page's OPTIONS, as mandoc
# renders it, and the README's table of Veskrun's own options must name exactly its options, no
# more and no fewer. (What each shell's completion lists is checked where it is typed:
# completion_test.sh.)
# Usage: option_list_test.sh SOURCE_DIR VESKRUN MANUAL_PAGE      (VESKRUN_EMULATOR: how to run it)
set -u
source_dir=$1 veskrun=$2 page=$3
failed=0
fail() { echo "option list test: $*" >&2; failed=1; }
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

# The README's table of Veskrun's own options: its first column.
got=$(sed -n "/^Veskrun's own options:/,/^$/{/^Veskrun's own options:/n;p}" "$source_dir/README.md" | grep '^| `' |
    cut -d'|' -f2 | grep -oE '`--[a-z-]+=?' | tr -d '`')
compare "the README's table of Veskrun's own options" "$own" "$got"

[ "$failed" -eq 0 ] && echo "option list test: ok ($(echo $all | wc -w) options, $(echo $own | wc -w) of them Veskrun's own)"
exit "$failed"
