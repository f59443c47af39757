#!/bin/sh
# SPDX-License-Identifier: MIT
# The options the usage text that VESKRUN prints names, one a line: with --own, Veskrun's own
# (its "Options:" lines); with --answered, those of its own that Veskrun answers itself when
# given alone (status 0, and nothing started); otherwise its own, the runtime's that it lists,
# and -e; with --described, each option of an option line, a tab and its description (its
# continuation lines joined on). The reference for every other list of options. A value
# placeholder after "=" is not part of an option.
# Usage: usage_options.sh [--own | --answered | --described] VESKRUN   (VESKRUN_EMULATOR: how to run it)
set -eu
mode=
case "$1" in --own | --answered | --described) mode=$1; shift ;; esac
usage=$(env -i PATH="$PATH" ${VESKRUN_EMULATOR:-} "$1" --help)
if [ "$mode" = --described ]; then
    echo "$usage" | awk '
        /^  --/ { if (option != "") print option "\t" text
                  option = $1; sub(/=.*/, "=", option); text = $0
                  sub(/^  --[a-z-]+(=[A-Z]+)? +/, "", text); next }
        /^                        [^ ]/ && option != "" { line = $0; sub(/^ +/, "", line); text = text " " line; next }
        { if (option != "") print option "\t" text; option = "" }'
    exit 0
fi
option_lines() { grep -oE '^  --[a-z-]+=?' | sed 's/^  //'; }
own=$(echo "$usage" | sed -n '/^Options:$/,/^and options to VESK/p' | option_lines)
if [ "$mode" = --answered ]; then
    for option in $own; do
        # No launcher under this home: whatever would start one ends with status 255.
        env -i PATH="$PATH" VESKHOME=/nonexistent ${VESKRUN_EMULATOR:-} "$1" "$option" >/dev/null 2>&1 &&
            echo "$option"
    done
    exit 0
fi
echo "$own"
[ -n "$mode" ] && exit 0
echo "$usage" | sed -n '/^and options to VESK/,/^$/p' | option_lines
if echo "$usage" | grep -q "one or more '-e <expr>'"; then
    printf '%s\n' -e
fi
