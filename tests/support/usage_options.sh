#!/bin/sh
# SPDX-License-Identifier: MIT
# The options the usage text that VESKRUN prints names, one a line: with --own, Veskrun's own
# (its "Options:" lines); otherwise those, the runtime's that it lists, and -e. The reference for
# every other list of options. A value placeholder after "=" is not part of an option.
# Usage: usage_options.sh [--own] VESKRUN        (VESKRUN_EMULATOR: how to run it)
set -eu
own=
[ "$1" = --own ] && { own=yes; shift; }
usage=$(env -i PATH="$PATH" ${VESKRUN_EMULATOR:-} "$1" --help)
option_lines() { grep -oE '^  --[a-z-]+=?' | sed 's/^  //'; }
echo "$usage" | sed -n '/^Options:$/,/^and options to VESK/p' | option_lines
[ -n "$own" ] && exit 0
echo "$usage" | sed -n '/^and options to VESK/,/^$/p' | option_lines
if echo "$usage" | grep -q "one or more '-e <expr>'"; then
    printf '%s\n' -e
fi
