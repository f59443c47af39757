#!/bin/sh
# SPDX-License-Identifier: MIT
# The table of options, src/options.txt, and everything made from it: every block that
# tools/options.sh writes (the usage text in the source, the completions, the manual page, the
# README) is what it writes now, each stale one named; the program's --help is the table's
# usage text; the program answers alone exactly the options the table calls answered, and takes
# its own long options itself while the others reach the launcher; NEWS.md names every option.
# Usage: options_test.sh SOURCE_DIR VESKRUN STANDIN_HOME      (VESKRUN_EMULATOR: how to run it)
set -u
keep_going=yes
. "$(dirname "$0")/lib.sh"
source_dir=$1 veskrun=$2 standin_home=$3
emulator=${VESKRUN_EMULATOR:-}
run() { env -i PATH="$PATH" "$@"; }

"$source_dir/tools/options.sh" --check "$source_dir" 2>"$scratch/check" ||
    fail "stale, run tools/options.sh: $(cat "$scratch/check")"

"$source_dir/tools/options.sh" --usage "$source_dir" >"$scratch/usage"
run $emulator "$veskrun" --help >"$scratch/help"
cmp -s "$scratch/usage" "$scratch/help" ||
    fail "--help prints other than the usage text of src/options.txt: $(diff "$scratch/usage" "$scratch/help")"

# The table's rows: long form, short form, kind, value.
rows=$(grep -E '^(-|--[a-z][a-z-]*) +(-|-[a-zA-Z]) +[a-z]+ +[A-Z-]+ ' "$source_dir/src/options.txt" | awk '{ print $1, $2, $3, $4 }')
[ -n "$rows" ] || fail "no options in src/options.txt"
options=0
echo "$rows" >"$scratch/rows"
while read -r long short kind value; do
    for form in $long $short; do
        [ "$form" = - ] && continue
        options=$((options + 1))
        typed=$form
        [ "$value" != - ] && case $form in --*) typed="$form=x" ;; esac
        # Alone, with no launcher under the home: an answered option exits 0 with its text on
        # standard output; any other would start the launcher, or fails (status 1 or 255).
        out=$(run VESKHOME=/nonexistent $emulator "$veskrun" "$typed" 2>/dev/null)
        status=$?
        if [ "$kind" = answered ]; then
            [ "$status" -eq 0 ] && [ -n "$out" ] || fail "$typed alone: status $status; src/options.txt says it is answered alone"
        else
            [ "$status" -ne 0 ] || fail "$typed alone is answered (status 0); src/options.txt says it is $kind"
        fi
        # Among other arguments only Veskrun's own long options stay out of the launcher's
        # command line (-e makes -e pairs of its own).
        case $form in --*) ;; *) continue ;; esac
        out=$(run VESKHOME="$standin_home" $emulator "$veskrun" "$typed" -e x 2>&1)
        if echo "$out" | grep -qxF "  argv[3] = '$typed'"; then passed=yes; else passed=no; fi
        case $kind/$passed in
        own/yes) fail "$typed reaches the launcher; src/options.txt says it is Veskrun's own" ;;
        answered/no | runtime/no) fail "$typed does not reach the launcher among other arguments: $out" ;;
        esac
    done
    # NEWS.md names every option: an option is news in the release that adds it.
    for form in $long $short; do
        [ "$form" = - ] || grep -qF -- "\`$form" "$source_dir/NEWS.md" || fail "NEWS.md does not name $form"
    done
done <"$scratch/rows"
[ "$failed" -eq 0 ] && echo "options test: ok ($options options, every block as src/options.txt makes it)"
exit "$failed"
