#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page, as a reader meets it: clean for mandoc's linter, and, rendered by mandoc and
# by groff (what man shows), its DIAGNOSTICS list exactly the messages the Veskrun under test
# prints, each as printed, none missing and none more, each quoted once in the whole page. The
# README's exit statuses (the same numbers as EXIT STATUS) and its messages (the list of what
# can go wrong) are held to the same. (The options in SYNOPSIS, OPTIONS and EXIT STATUS are
# written from src/options.txt, and held to it by options_test.sh.) A message this
# build cannot provoke (the processor-level refusal of a baseline or cross build, an allocation
# failure where the interposer cannot enter) is held to the program's source instead: the texts
# of src/messages.h and the refusal of src/processor_level.cpp.
# Left out of the lint: its look-ups of cross-references in this machine's manual database,
# which say something about the machine, not the page; and its style note on .Os naming
# Veskrun and its version, which is there so that groff shows them in the footer.
# Usage: manual_test.sh PAGE VESKRUN
# Environment: MANDOC, GROFF (each optional), VESKRUN_EMULATOR, VESKRUN_FAULT_LIBRARY (the
# allocation-failure interposer, for "malloc failure"; empty for a build it cannot enter),
# VESKRUN_QEMU_X86_64, VESKRUN_TARGET_PROCESSOR and VESKRUN_LEVEL_FEATURES (for the
# processor-level refusal: what the level needs beyond the target's baseline), and the build's
# limits VESKRUN_LAUNCHER_PATH_MAX and VESKRUN_PACKAGE_OPTION_MAX.
set -eu
keep_going=yes
. "$(dirname "$0")/lib.sh"
page=$1 veskrun=$2
emulator=${VESKRUN_EMULATOR:-}

if [ -n "${MANDOC:-}" ]; then
    out=$("$MANDOC" -T lint "$page" 2>&1 | grep -v -e 'mandoc.db lacks' -e 'operating system explicitly specified' || true)
    [ -z "$out" ] || fail "mandoc -T lint: $out"
fi

# The page as text on one line: no overstriking, lines wide enough not to wrap, groff's
# hyphenation at line ends undone, every run of white space one blank.
# col reads characters by the locale: the renderings' UTF-8 in any locale the tests run in
# (a builder's is often C, or none).
col() { LC_ALL=C.UTF-8 command col "$@"; }
flatten() { col -b | sed ':a;N;$!ba;s/‐\n *//g' | tr -s ' \t\n' '   '; }
renderings=""
if [ -n "${MANDOC:-}" ]; then
    "$MANDOC" -T utf8 -O width=200 "$page" | col -b >"$scratch/mandoc.lines"
    renderings="$renderings mandoc"
fi
if [ -n "${GROFF:-}" ]; then
    LC_ALL=C.UTF-8 "$GROFF" -mdoc -Tutf8 -rLL=200n "$page" 2>/dev/null | col -b >"$scratch/groff.lines"
    renderings="$renderings groff"
fi
for rendering in $renderings; do
    flatten <"$scratch/$rendering.lines" >"$scratch/$rendering"
done
[ -n "$renderings" ] || { echo "manual test: neither mandoc nor groff installed; not rendered"; exit "$failed"; }

# What the program prints, each on a failure of its own. The last line of standard error.
said() { "$@" 2>&1 >/dev/null | tail -1; }
long() { head -c "$1" /dev/zero | tr '\0' "$2"; }
run() { env -i PATH="$PATH" "$@"; }
messages="$scratch/messages"
{
    said run $emulator "$veskrun" --vanilla
    said run $emulator "$veskrun" -e
    said run $emulator "$veskrun" "$(long $((VESKRUN_LAUNCHER_PATH_MAX + 1)) f)"
    option=--default-packages= # one character past the longest the build takes
    said run $emulator "$veskrun" "$option$(long $((VESKRUN_PACKAGE_OPTION_MAX + 1 - ${#option})) p)" s
    said run VESKHOME="/$(long "$VESKRUN_LAUNCHER_PATH_MAX" h)" $emulator "$veskrun" s
    said run VESKHOME=/nonexistent $emulator "$veskrun" s
    if [ -n "${VESKRUN_FAULT_LIBRARY:-}" ] && [ -z "$emulator" ]; then
        said run LD_PRELOAD="$VESKRUN_FAULT_LIBRARY" VESKRUN_FAULT_EXE="$(readlink -f "$veskrun")" \
            VESKRUN_FAULT_FROM=1 "$veskrun" s
    else
        echo "manual test: 'malloc failure' not provoked in this build; not checked" >&2
    fi
} >"$messages"
[ "$(wc -l <"$messages")" -ge 6 ] || fail "the program printed fewer messages than provoked: $(cat "$messages")"

# The processor-level refusal, in the words common to the loader's and the program's own: the
# name of the program or its file before them, and, from the program, the level after them.
if [ -n "${VESKRUN_QEMU_X86_64:-}" ] && [ "${VESKRUN_TARGET_PROCESSOR:-}" = x86_64 ] && [ "${VESKRUN_LEVEL:-x86-64}" != x86-64 ] && [ -z "$emulator" ]; then
    said run "$VESKRUN_QEMU_X86_64" -cpu qemu64 "$veskrun" s | sed 's/^[^ ]*: //; s/ ([^)]*)$//' >>"$messages"
else
    echo "manual test: the refusal below the level not provoked in this build; not checked" >&2
fi
# Every text the source gives the program to print: fail()'s messages, the refusal's words, and
# the exec's failure line as its prefix and a colon (the system's text follows).
source_dir="$(dirname "$0")/.."
{
    sed -n 's/^inline constexpr char [a-z_]*_message\[\] = "\(.*\)\\n";$/\1/p' "$source_dir/src/messages.h"
    sed -n 's/^constexpr char refusal\[\] = "[^:]*: \([^("]*[^ ("]\) *(.*/\1/p' "$source_dir/src/processor_level.cpp"
} >"$scratch/source-messages"
exec_prefix=$(sed -n 's/^inline constexpr char exec_error_prefix\[\] = "\(.*\)";$/\1/p' "$source_dir/src/messages.h")
[ "$(wc -l <"$scratch/source-messages")" -ge 7 ] && [ -n "$exec_prefix" ] ||
    fail "found fewer than the 7 messages and the exec's prefix in src/messages.h and src/processor_level.cpp: $(cat "$scratch/source-messages")"
# True when MESSAGE is one the source gives the program to print.
in_source() { grep -qxF -- "$1" "$scratch/source-messages" || case $1 in "$exec_prefix: "?*) true ;; *) false ;; esac; }

# A section of a rendering, as lines.
section() { sed -n "/^$2\$/,/^[A-Z][A-Z ]*\$/p" "$scratch/$1.lines"; }
for rendering in $renderings; do
    # DIAGNOSTICS: each item's head, a quoted message on a line of its own.
    section "$rendering" DIAGNOSTICS | sed -n "s/^ *‘\(.*\)’ *\$/\1/p" >"$scratch/$rendering.items"
    while IFS= read -r message; do
        [ "$(grep -cxF -- "$message" "$scratch/$rendering.items")" -eq 1 ] ||
            fail "rendered by $rendering, DIAGNOSTICS does not list '$message' once, as the program prints it"
        quoted=$(grep -oF -- "$message" "$scratch/$rendering" | wc -l)
        [ "$quoted" -eq 1 ] || fail "rendered by $rendering, the page quotes '$message' $quoted times, not once"
    done <"$messages"
    [ -s "$scratch/$rendering.items" ] || fail "rendered by $rendering, DIAGNOSTICS lists no message"
    while IFS= read -r item; do
        grep -qxF -- "$item" "$messages" || in_source "$item" || echo "$item"
    done <"$scratch/$rendering.items" >"$scratch/unknown"
    [ ! -s "$scratch/unknown" ] ||
        fail "rendered by $rendering, DIAGNOSTICS lists what the program does not print: $(cat "$scratch/unknown")"
    section "$rendering" 'EXIT STATUS' | grep -oE '^ +[0-9]+[[:space:]]' | tr -d ' \t' | tr '\n' ' ' >"$scratch/$rendering.statuses"
done
# The README: each message it quotes (an item of its list of what can go wrong that begins with
# a quoted text, not an option, and what the exit statuses give as an example) is one the
# program prints.
readme="$(dirname "$0")/../README.md"
statuses=$(sed -n '/^Exit statuses:/,/^$/p' "$readme" | tr '\n' ' ')
# The statuses themselves, the numbers that begin its items: the README's are the page's.
got=$(sed -n '/^Exit statuses:/,/^$/p' "$readme" | sed -n 's/^- \([0-9][0-9]*\) .*/\1/p' | tr '\n' ' ')
for rendering in $renderings; do
    [ -n "$got" ] && [ "$got" = "$(cat "$scratch/$rendering.statuses")" ] ||
        fail "the README's exit statuses are '$got'; rendered by $rendering, the page's EXIT STATUS gives '$(cat "$scratch/$rendering.statuses")'"
done
{
    sed -n '/^### When something goes wrong/,/^#/p' "$readme" | sed -n 's/^- `\([^-`][^`]*\)`.*/\1/p'
    echo "$statuses" | grep -o 'such as `[^`]*`' | sed 's/^such as `//; s/`$//'
} >"$scratch/readme-messages"
[ -s "$scratch/readme-messages" ] || fail "no messages found in the README"
while IFS= read -r message; do
    grep -qxF -- "$message" "$messages" || in_source "$message" ||
        fail "the README quotes '$message', which the program does not print"
done <"$scratch/readme-messages"
# The examples, rendered 80 columns wide as man shows them on such a terminal: each line of
# each example (the page's one-line and literal displays under EXAMPLES) stands whole on a line of its own
# within the 80 columns, so that a copy of it is the command it shows.
sed -n '/^\.Sh EXAMPLES/,/^\.Sh /p' "$page" |
    sed -n -e 's/^\.Dl //p' -e '/^\.Bd -literal/,/^\.Ed/{/^\./d;p}' | sed -e 's/\\e/\\/g' -e 's/^ *//' >"$scratch/examples"
[ -s "$scratch/examples" ] || fail "no examples found under EXAMPLES"
for rendering in $renderings; do
    case $rendering in
    mandoc) "$MANDOC" -T utf8 -O width=80 "$page" ;;
    groff) LC_ALL=C.UTF-8 "$GROFF" -mdoc -Tutf8 -rLL=80n "$page" 2>/dev/null ;;
    esac | col -bx >"$scratch/$rendering-80"
    while IFS= read -r line; do
        # The rendered line, indentation and all (col -x made the tabs blanks).
        shown=$(grep -xE -- " *$(printf '%s' "$line" | sed 's/[][\.*^$+?(){}|/]/\\&/g')" "$scratch/$rendering-80" | head -1)
        if [ -z "$shown" ]; then
            fail "rendered by $rendering at 80 columns, the example line '$line' does not stand whole on a line"
        elif [ "${#shown}" -gt 80 ]; then
            fail "rendered by $rendering, the example line '$line' runs past 80 columns"
        fi
    done <"$scratch/examples"
done
[ "$failed" -eq 0 ] && echo "manual test: ok (rendered by$renderings)"
exit "$failed"
