#!/bin/bash
# SPDX-License-Identifier: MIT
# One list of options, wherever it is written: the usage text that Veskrun prints is the
# reference, and every completion (bash, zsh, fish), the manual page's OPTIONS and the README's
# table of Veskrun's own options must name exactly its options, no more and no fewer.
#   own options:  the usage text's "Options:" lines (--help, --version, --verbose,
#                 --default-packages=)
#   all options:  those, the runtime's options it lists, and -e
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

usage=$(env -i PATH="$PATH" ${VESKRUN_EMULATOR:-} "$veskrun" --help)
# An option line: two blanks and the option; a value placeholder after "=" is not part of it.
option_lines() { grep -oE '^  --[a-z-]+=?' | sed 's/^  //'; }
own=$(echo "$usage" | sed -n '/^Options:$/,/^and options to VESK/p' | option_lines | tr '\n' ' ')
runtime=$(echo "$usage" | sed -n '/^and options to VESK/,/^$/p' | option_lines | tr '\n' ' ')
echo "$usage" | grep -q "one or more '-e <expr>'" || fail "the usage text no longer names -e"
all="$own $runtime -e"
[ -n "$own" ] && [ -n "$runtime" ] || fail "no options found in the usage text:
$usage"

# bash: what the completion offers for a lone dash.
if [ -r /usr/share/bash-completion/bash_completion ]; then
    got=$(bash --norc --noprofile -c '
        . /usr/share/bash-completion/bash_completion
        . "$1/completions/Veskrun.bash"
        compopt() { :; }
        COMP_WORDS=(Veskrun -) COMP_CWORD=1 COMP_LINE="Veskrun -" COMP_POINT=9
        _Veskrun Veskrun - Veskrun
        printf "%s\n" "${COMPREPLY[@]}"' bash "$source_dir")
    compare "the bash completion" "$all" "$got"
else
    fail "bash-completion is not installed (Debian package bash-completion)"
fi

# fish: the same, asked of fish itself.
if command -v fish >/dev/null; then
    got=$(fish --no-config -c 'source $argv[1]; complete -C"Veskrun -"' "$source_dir/completions/Veskrun.fish" | cut -f1)
    compare "the fish completion" "$all" "$got"
else
    fail "fish is not installed (Debian package fish)"
fi

# zsh: the option specifications handed to _arguments, and the -e offered after expressions.
got=$(grep -oE "^  '(\([^)]*\))?\*?--?[a-z-]+=?\[" "$source_dir/completions/_Veskrun" | sed -E "s/^  '(\([^)]*\))?\*?//; s/\[$//")
compare "the zsh completion" "$all" "$got"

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
got=$(sed -n "/^Veskrun's own options:/,/^$/{/^Veskrun's own options:/n;p}" "$source_dir/README.md" | grep '^| `' | cut -d'|' -f2 |
    grep -oE '`--[a-z-]+=?' | tr -d '`')
compare "the README's table of Veskrun's own options" "$own" "$got"

[ "$failed" -eq 0 ] && echo "option list test: ok ($(echo $all | wc -w) options, $(echo $own | wc -w) of them Veskrun's own)"
exit "$failed"
