#!/bin/bash
# SPDX-License-Identifier: MIT
# Shell completion: bash's through bash-completion's own loader, with real command lines; the
# zsh and fish files at least parse.
# Usage: completion_test.sh SOURCE_DIR
set -u
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "completion test: $*" >&2; failed=1; }

if [ -r /usr/share/bash-completion/bash_completion ]; then
    mkdir -p "$scratch/user/completions" "$scratch/cwd/sub"
    cp "$source_dir/completions/Veskrun.bash" "$scratch/user/completions/Veskrun"
    touch "$scratch/cwd/task.vesk" "$scratch/cwd/sub/data.csv"
    # Completes LINE (the cursor at its end) in a fresh bash; prints one candidate a line.
    complete_line() {
        BASH_COMPLETION_USER_DIR="$scratch/user" bash --norc --noprofile -c '
            cd "$2" || exit 1
            . /usr/share/bash-completion/bash_completion
            __load_completion Veskrun || exit 1
            compopt() { :; } # outside a real completion, its display options cannot be set
            read -ra COMP_WORDS <<<"$1"
            [[ $1 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$1 COMP_POINT=${#1}
            $(complete -p Veskrun | sed -n "s/.*-F \([^ ]*\).*/\1/p") Veskrun "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
            printf "%s\n" "${COMPREPLY[@]}"' complete "$1" "$scratch/cwd"
    }
    expect() { # LINE WANTED...
        line=$1
        shift
        got=$(complete_line "$line" | sort | tr '\n' ' ')
        want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
        [ "$got" = "$want" ] || fail "'$line' completes to '$got', not '$want'"
    }
    expect "Veskrun --verb" --verbose
    expect "Veskrun --def" --default-packages=
    expect "Veskrun --no-" --no-environ --no-site-file --no-init-file
    expect "Veskrun --vanilla -" --help --version --verbose --default-packages= -e --save --no-environ \
        --no-site-file --no-init-file --restore --vanilla
    expect "Veskrun ta" task.vesk
    expect "Veskrun --vanilla su" sub # a directory, shown by bash with its slash
    # After the script or the expressions, every word is the script's: file names only.
    expect "Veskrun task.vesk --verb"
    expect "Veskrun task.vesk sub/d" sub/data.csv
    expect "Veskrun -e x -" -e
    expect "Veskrun -e x --verb"
    expect "Veskrun -e x --x -"
    expect "Veskrun -e "
else
    fail "bash-completion is not installed (Debian package bash-completion)"
fi

if command -v zsh >/dev/null; then
    zsh -n "$source_dir/completions/_Veskrun" || fail "the zsh completion does not parse"
else
    fail "zsh is not installed (Debian package zsh)"
fi
if command -v fish >/dev/null; then
    fish --no-execute "$source_dir/completions/Veskrun.fish" || fail "the fish completion does not parse"
else
    fail "fish is not installed (Debian package fish)"
fi
[ "$failed" -eq 0 ] && echo "completion test: ok"
exit "$failed"
