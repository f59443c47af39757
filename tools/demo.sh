#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs Veskrun on the example script and on an -e expression, against the stand-in runtime
# of the build tree, which prints what the runtime would have been handed.
# Usage: demo.sh VESKRUN STANDIN_HOME EXAMPLES_DIR
set -eu
veskrun=$1 home=$2 examples=$3

# Prints the command as one would type it, quoting the words that need it.
show() {
    printf '\n$ VESKHOME=%s Veskrun' "$home"
    for word in "$@"; do
        case $word in
            *[!A-Za-z0-9_./,=+-]* | '') printf " '%s'" "$word" ;;
            *) printf ' %s' "$word" ;;
        esac
    done
    printf '\n'
    VESKHOME=$home "$veskrun" "$@"
}

printf 'Veskrun is %s; to run it by name:\n  export PATH="%s:$PATH" VESKHOME=%s\n' \
    "$veskrun" "$(dirname "$veskrun")" "$home"
show "$examples/hello.vesk" world 42
show --verbose --default-packages=vbase,vstats -e 'cat(commandArgs(TRUE))' alpha "two words"
