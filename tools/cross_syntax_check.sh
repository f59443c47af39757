#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The test programs (tests/*.cpp, tests/support/*.cpp) compiled with -fsyntax-only by every cross
# compiler of cmake/architectures.txt, each with the host build's own command for the file
# (its compile_commands.json): what a native build on that architecture, a Debian buildd's,
# compiles. What tells one target from another reaches the test programs at run time, so the
# host build's generated headers serve every target; GoogleTest's headers are the host's,
# which are the same on every architecture.
#   tools/cross_syntax_check.sh [BUILD [TRIPLE...]]   BUILD: a configured host build
#                                                      (build/default); TRIPLE: these compilers alone
# VESKRUN_JOBS compilers run at once (all processors unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=$(realpath "${1:-build/default}")
shift $(($# > 0 ? 1 : 0))
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "cross syntax check: no $commands: configure the host build first" >&2; exit 1; }

# The cross compilers: each row's first package, g++-<triple>.
if (($# > 0)); then
    triples=("$@")
else
    read -r -a triples <<<"$(awk '!/^#/ && $(NF - 1) != "-" { split($NF, p, ","); sub(/^g\+\+-/, "", p[1]); print p[1] }' \
        cmake/architectures.txt | tr '\n' ' ')"
fi
# The host's GoogleTest headers alone, without the rest of the host's /usr/include.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/include"
ln -s /usr/include/gtest "$scratch/include/gtest"

# The host build's command of each test program's file, one a line.
jq -r --arg tests "$source/tests/" '
    [.[] | select(.file | startswith($tests)) | select(.file | ltrimstr($tests) | test("^(support/)?[^/]+[.]cpp$"))]
    | unique_by(.file) | .[] | .command' "$commands" >"$scratch/commands"
files=$(wc -l <"$scratch/commands")
((files > 0)) || { echo "cross syntax check: $commands holds no test program" >&2; exit 1; }
for file in tests/*.cpp tests/support/*.cpp; do
    grep -qF -- " $source/$file" "$scratch/commands" ||
        { echo "cross syntax check: the host build compiles no $file, so neither does this check" >&2; exit 1; }
done

# The words of the Nth command for compiler TRIPLE, without the host compiler and the object
# file, into the array `args`.
command_words() { # TRIPLE N
    local words word skip=1
    eval "words=($(sed -n "$2p" "$scratch/commands"))" # the command as the shell quotes it
    args=("$1-g++" -isystem "$scratch/include")
    for word in "${words[@]}"; do
        if ((skip)); then skip=0; continue; fi
        [ "$word" = -o ] && { skip=1; continue; }
        args+=("$word")
    done
}
# GoogleTest's header precompiled by each compiler, with the flags of the first command built
# against it, which every such command shares, and included first by each of them: parsing it is
# half of a file's time. A command whose flags differ parses the header itself (gcc passes over a
# precompiled header it cannot use).
gtest_command=$(grep -n -m1 -- -DGTEST_ "$scratch/commands" | cut -d: -f1 || true)
precompile() { # TRIPLE
    [ -n "$gtest_command" ] || return 0
    local args header=$scratch/$1/gtest.h
    mkdir -p "$scratch/$1"
    echo '#include <gtest/gtest.h>' >"$header"
    command_words "$1" "$gtest_command"
    args=("${args[@]:0:${#args[@]}-2}") # without -c and the file
    (cd "$build" && "${args[@]}" -x c++-header "$header" -o "$header.gch") >/dev/null 2>&1 || rm -f "$header.gch"
}
# One file by one compiler: its messages in $scratch/<triple>.<n>.log, kept when it fails.
check() { # TRIPLE N: the Nth command
    local args
    command_words "$1" "$2"
    if [[ ${args[*]} == *-DGTEST_* && -f $scratch/$1/gtest.h.gch ]]; then
        args=("${args[0]}" -include "$scratch/$1/gtest.h" "${args[@]:1}")
    fi
    # Warnings as errors whatever the host build chose: a warning on one target alone is a fault.
    (cd "$build" && "${args[@]}" -fsyntax-only -Werror) >"$scratch/$1.$2.log" 2>&1 && rm "$scratch/$1.$2.log"
    return 0
}
export -f command_words precompile check
export scratch build gtest_command
for triple in "${triples[@]}"; do
    command -v "$triple-g++" >/dev/null || { echo "cross syntax check: no $triple-g++ (Debian package g++-$triple)" >&2; exit 1; }
done
printf '%s\n' "${triples[@]}" | xargs -P "${VESKRUN_JOBS:-$(nproc)}" -n 1 bash -c 'precompile "$@"' -
for triple in "${triples[@]}"; do
    seq "$files" | sed "s/^/$triple /"
done | xargs -P "${VESKRUN_JOBS:-$(nproc)}" -n 2 bash -c 'check "$@"' -

status=0
for triple in "${triples[@]}"; do
    logs=("$scratch/$triple".*.log)
    [ -e "${logs[0]}" ] || logs=()
    if ((${#logs[@]} == 0)); then
        echo "cross syntax check: $triple: $files files compile"
    else
        echo "cross syntax check: $triple: ${#logs[@]} of $files files fail to compile:"
        sed 's/^/    /' "${logs[@]}"
        status=1
    fi
done
exit $status
