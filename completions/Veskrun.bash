# SPDX-License-Identifier: MIT
# bash completion for Veskrun: its options and the runtime's before the script or the first -e;
# after them, every word is the script's, and file names are offered.

_Veskrun()
{
    local cur prev words cword split
    # -s: "--default-packages=LIST" is one word, split here into the option and its value.
    _init_completion -s || return

    local i expressions=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        -e)
            ((i++))
            ((i == cword)) && return # an expression: nothing to offer
            expressions=yes
            ;;
        --*)
            [[ $expressions ]] && break
            ;;
        *)
            expressions=yes # the script file: the rest is its arguments
            break
            ;;
        esac
    done
    if ((i < cword)); then
        _filedir
        return
    fi
    # The value of --default-packages=: a list of the runtime's packages, which only the user
    # knows; the line is left as it is.
    $split && return
    if [[ $cur != -* ]]; then
        _filedir
        return
    fi
    if [[ $expressions ]]; then
        COMPREPLY=($(compgen -W '-e' -- "$cur"))
        return
    fi
    # Written by tools/options.sh from src/options.txt.
    # BEGIN options bash
    local options='--help --version --verbose --default-packages= --save --no-environ
       --no-site-file --no-init-file --restore --vanilla -e'
    # END options bash
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
}
complete -F _Veskrun Veskrun
