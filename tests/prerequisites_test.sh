#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's apt-get line installs tools/prerequisites.txt, the list CI installs from: the
# same packages, none more or fewer, without the recommended extras.
# Usage: prerequisites_test.sh SOURCE_DIR
set -eu
. "$(dirname "$0")/lib.sh"
line=$(sed -n '/^apt-get update && apt-get install /{:a;/\\$/{N;ba};p;q}' "$1/README.md" | tr -d '\\\n')
[ -n "$line" ] || fail "the README has no apt-get install line"
case $line in *" install -y --no-install-recommends "*) ;; *) fail "the README's line is not 'apt-get install -y --no-install-recommends': $line" ;; esac
echo "${line#*--no-install-recommends}" | tr -s ' ' '\n' | sed '/^$/d' | sort >"$scratch/readme"
sed 's/#.*//' "$1/tools/prerequisites.txt" | tr -s ' \t' '\n' | sed '/^$/d' | sort >"$scratch/listed"
cmp -s "$scratch/readme" "$scratch/listed" ||
    fail "the README's apt-get line (+) and tools/prerequisites.txt (-) differ: $(diff "$scratch/listed" "$scratch/readme" | grep '^[<>]' | tr '<>\n' '-+ ')"
grep -q 'tools/prerequisites.txt' "$1/.ci/run" || fail ".ci/run does not install from tools/prerequisites.txt"
echo "prerequisites test: the README installs the $(wc -l <"$scratch/listed") packages CI does"
