#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page is clean for mandoc's linter. Left out: its look-ups of cross-references in
# this machine's manual database, which say something about the machine, not the page; and its
# style note on .Os naming Veskrun and its version, which is there so that man-db's groff shows
# them in the page's footer instead of "BSD".
# Usage: manual_test.sh MANDOC PAGE
set -eu
out=$("$1" -T lint "$2" 2>&1 | grep -v -e 'mandoc.db lacks' -e 'operating system explicitly specified' || true)
[ -z "$out" ] || { echo "$out" >&2; exit 1; }
