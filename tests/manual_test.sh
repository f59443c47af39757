#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page is clean for mandoc's linter. Its look-ups of cross-references in this
# machine's manual database say something about the machine, not the page, and are left out.
# Usage: manual_test.sh MANDOC PAGE
set -eu
out=$("$1" -T lint "$2" 2>&1 | grep -v 'mandoc.db lacks' || true)
[ -z "$out" ] || { echo "$out" >&2; exit 1; }
