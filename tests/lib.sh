# SPDX-License-Identifier: MIT
# What the shell tests share. A test sources it first, after its `set` line:
#   . "$(dirname "$0")/lib.sh"
# and has:
#   fail TEXT...     "<name> test: TEXT" on stderr, and exit 1; a test that sets keep_going=yes
#                    before sourcing goes on instead, and ends with `exit "$failed"`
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
fail() {
    echo "$test_name: $*" >&2
    [ -n "${keep_going:-}" ] || exit 1
    failed=1
}
skip() {
    echo "$test_name: $*; skipped"
    exit 77
}
need_program() { # PROGRAM [DEBIAN_PACKAGE]
    command -v "$1" >/dev/null && return
    echo "$test_name: $1 is not installed (Debian package ${2:-$1})" >&2
    exit 1
}
at_exit() { :; }
scratch=$(mktemp -d)
trap 'at_exit; rm -rf "$scratch"' EXIT
# A signal ends the test through its exit, so that the scratch directory goes with it.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
