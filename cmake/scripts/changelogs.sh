#!/bin/sh
# SPDX-License-Identifier: MIT
# The packages' changelogs, written from NEWS.md: every release there has an entry in the
# Debian changelog and in the RPM %changelog, newest first, dated as NEWS.md dates it, with its
# paragraphs and list items (NEWS.md's backquotes taken off) as the entry's items, filled to 79
# columns. NEWS.md's releases are headed "## <version> (<YYYY-MM-DD>)". A build whose version
# NEWS.md does not head gets no entry of its own: the changelog test says what NEWS.md lacks.
# Usage: changelogs.sh NEWS.md PACKAGE CONTACT DEBIAN_CHANGELOG RPM_CHANGELOG
# Writes the Debian changelog (uncompressed) and the text of the RPM recipe's %changelog.
set -eu
[ $# -eq 5 ] || { echo "usage: changelogs.sh NEWS.md PACKAGE CONTACT DEBIAN_CHANGELOG RPM_CHANGELOG" >&2; exit 2; }
# Taken from the environment, which awk leaves as it is (-v would read backslashes).
NEWS=$1 PACKAGE=$2 CONTACT=$3 DEBIAN=$4 RPM=$5
export NEWS PACKAGE CONTACT DEBIAN RPM
# Bytes, not characters, and English day and month names.
LC_ALL=C
export LC_ALL
awk '
    function end_item() {
        if (item != "" && version != "") { gsub(/`/, "", item); text[releases, ++items[releases]] = item }
        item = ""
    }
    # Appends TEXT as lines of at most 79 columns, the first begun by FIRST, the others by REST.
    function fill(text, first, rest,    words, n, i, line, filled) {
        n = split(text, words, / +/)
        line = first
        filled = ""
        for (i = 1; i <= n; i++) {
            if (words[i] == "") continue
            if (line == first) line = line words[i]
            else if (length(line " " words[i]) > 79) { filled = filled line "\n"; line = rest words[i] }
            else line = line " " words[i]
        }
        return filled line "\n"
    }
    # The release date as FORMAT writes it (date(1)), at midnight UTC.
    function day(date, format,    command, out) {
        if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) fail("not a date: " date)
        command = "date -u -d " date " \"+" format "\""
        if ((command | getline out) <= 0 || close(command) != 0) fail("not a date: " date)
        return out
    }
    function fail(why) { print "changelogs: " ENVIRON["NEWS"] ": " why > "/dev/stderr"; failed = 1; exit 1 }

    /^## [0-9][^ ]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/ {
        end_item()
        version = substr($0, 4, index(substr($0, 4), " ") - 1)
        releases++
        name[releases] = version
        date[releases] = substr($0, length($0) - 10, 10)
        items[releases] = 0
        next
    }
    /^#/ { end_item(); version = ""; next }
    /^- / { end_item(); item = substr($0, 3); next }
    /^ *$/ { end_item(); next }
    {
        line = $0
        sub(/^[ \t\r\f\v]+/, "", line)
        sub(/[ \t\r\f\v]+$/, "", line)
        item = item == "" ? line : item " " line
    }

    END {
        if (failed) exit 1
        end_item()
        if (!releases) fail("no release (\"## <version> (<YYYY-MM-DD>)\")")
        first = 1
        debian = rpm = ""
        for (r = first; r <= releases; r++) {
            if (r > first) { debian = debian "\n"; rpm = rpm "\n" }
            debian = debian ENVIRON["PACKAGE"] " (" name[r] ") unstable; urgency=medium\n\n"
            rpm = rpm "* " day(date[r], "%a %b %d %Y") " " ENVIRON["CONTACT"] " - " name[r] "-1\n"
            for (i = 1; i <= items[r]; i++) {
                debian = debian fill(text[r, i], "  * ", "    ")
                rpm = rpm fill(text[r, i], "- ", "  ")
            }
            debian = debian "\n -- " ENVIRON["CONTACT"] "  " day(date[r], "%a, %d %b %Y 00:00:00 +0000") "\n"
        }
        printf "%s", debian > ENVIRON["DEBIAN"]
        printf "%s", rpm > ENVIRON["RPM"]
    }' "$NEWS"
