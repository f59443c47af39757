# SPDX-License-Identifier: MIT
# What the shell tests share. A test sources it first, after its `set` line:
#   . "$(dirname "$0")/lib.sh"
# and has:
#   fail TEXT...     "<name> test: TEXT" on stderr, and exit 1; a test that sets keep_going=yes
#                    before sourcing goes on instead, and ends with `exit "$failed"`, which
#                    prints every such TEXT again, last, after whatever the test printed since
#   TEXT says what was checked and what the test got instead. A test that stops at a failing
#   command with no TEXT (set -e) ends saying so, with the command where the shell is bash.
#   skip REASON...   "<name> test: REASON; skipped", and exit 77, CTest's skip status as the
#                    test's SKIP_RETURN_CODE in tests/CMakeLists.txt names it
#   need_program PROGRAM [DEBIAN_PACKAGE]   fail unless PROGRAM is on PATH, naming the package
#                    (PROGRAM's own name unless given), whether or not the test keeps going
#   $scratch         a fresh directory outside the build tree, removed when the test exits,
#                    however it exits; a test with more to undo first defines at_exit
# <name> is the script's name without _test.sh, underscores read as blanks.
test_name=$(basename "$0" .sh)
test_name="$(echo "${test_name%_test}" | tr _ ' ') test"
failed=0
failures=""
fail() {
    echo "$test_name: $*" >&2
    failures="$failures$test_name: $*
"
    [ -n "${keep_going:-}" ] || exit 1
    failed=1
}
failing_command=""
if [ -n "${BASH_VERSION:-}" ]; then
    trap 'failing_command="line $LINENO: $BASH_COMMAND"' ERR
fi
skip() {
    echo "$test_name: $*; skipped"
    exit 77
}
need_program() { # PROGRAM [DEBIAN_PACKAGE]
    command -v "$1" >/dev/null && return
    failures="$test_name: $1 is not installed (Debian package ${2:-$1})"
    echo "$failures" >&2
    exit 1
}
at_exit() { :; }
# Cleans up, then says last why a failing test failed: CTest shows a test's output, and a reader
# its last lines.
finish() { # STATUS
    at_exit
    rm -rf "$scratch"
    [ "$1" -ne 0 ] && [ "$1" -ne 77 ] || return 0
    if [ -n "$failures" ]; then
        [ "$failed" != 1 ] || printf '%s: what failed:\n%s' "$test_name" "$failures" >&2
    elif [ "$1" -gt 128 ]; then
        echo "$test_name: ended by signal $(($1 - 128)) before it had checked everything" >&2
    else
        echo "$test_name: ended with status $1${failing_command:+ at a failing command ($failing_command)}" \
            "before it had checked everything; the lines above are its output" >&2
    fi
}
scratch=$(mktemp -d)
trap 'finish $?' EXIT
# A signal ends the test through its exit, so that the scratch directory goes with it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
