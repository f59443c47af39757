#!/bin/bash
# SPDX-License-Identifier: MIT
# Writes every block made from the table of options, src/options.txt, into its place: the lines
# between "BEGIN options NAME" and "END options NAME" (in the file's own comment syntax; the
# marker lines, which may be indented, are kept). With --check, writes nothing and names each
# place that differs; with --usage, prints the usage text the table makes.
# Usage: tools/options.sh [--check | --usage] [SOURCE_DIR]
set -eu
mode=write
case ${1:-} in --check | --usage) mode=${1#--}; shift ;; esac
source_dir=${1:-$(dirname "$0")/..}
table=$source_dir/src/options.txt

# The lines of block NAME, from the table.
block() { # NAME
    awk -v block="$1" '
    function join(text) { gsub(/\\n/, " ", text); return text }
    function lower_first(text) { return tolower(substr(text, 1, 1)) substr(text, 2) }
    function forms(i, sep,   f) { # the option as typed: "-V, --version", "--default-packages="
        f = short[i] != "-" ? short[i] : ""
        if (long[i] != "-") f = f (f != "" ? sep : "") long[i] (value[i] != "-" ? "=" : "")
        return f
    }
    function sq(text) { gsub(/\047/, "\047\\\047\047", text); return text } # for single quotes
    function wrap(text,   words, k, i, line) { # for roff: lines of at most 80 bytes
        k = split(text, words, " "); line = words[1]
        for (i = 2; i <= k; i++) {
            # A line that begins with a quote or a dot would be a request: \& before it.
            if (length(line) + 1 + length(words[i]) > 80) { print line; line = (words[i] ~ /^[.\047]/ ? "\\&" : "") words[i] }
            else line = line " " words[i]
        }
        print line
    }
    function fl(form) { return substr(form, 2) } # mdoc .Fl adds the first dash
    /^#/ || /^$/ { next }
    /^>( |$)/ { lines[++n_lines] = substr($0, 3); next }
    {
        i = ++n; long[i] = $1; short[i] = $2; kind[i] = $3; value[i] = $4
        if (NF < 5 || $1 !~ /^(-|--[a-z][a-z-]*)$/ || $2 !~ /^(-|-[a-zA-Z])$/ || $1 $2 == "--" ||
            $3 !~ /^(answered|own|runtime)$/ || $4 !~ /^(-|[A-Z]+)$/) {
            printf "%s:%d: not a row of long form, short form, kind, value and description\n", FILENAME, FNR > "/dev/stderr"
            bad = 1; exit 1
        }
        desc[i] = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +/, "", desc[i])
        if (kind[i] == "runtime") runtime[++n_runtime] = long[i]
        if (kind[i] == "answered" && short[i] != "-") answered[++n_answered] = short[i]
        if (kind[i] == "answered" && long[i] != "-") answered[++n_answered] = long[i]
        # An option line of the usage text stands where the option does among its lines.
        if (long[i] != "-") {
            head = "  " forms(i, ", ") (value[i] != "-" ? value[i] : "")
            head = length(head) < 22 ? sprintf("%-22s", head) : head "  "
            text = desc[i]; gsub(/\\n/, "\n                        ", text)
            lines[++n_lines] = head text
        }
    }
    function answered_forms(sep, last,   i, out) { # "--help or --version", in a list
        for (i = 1; i <= n_answered; i++) out = out (i == 1 ? "" : i == n_answered ? last : sep) answered[i]
        return out
    }
    END {
        if (bad) exit 1
        if (block ~ /^usage/) {
            if (block == "usage") printf "inline constexpr char usage_text[] = R\"("
            for (l = 1; l <= n_lines; l++) print lines[l]
            if (block == "usage") print ")\";"
        } else if (block == "bash") {
            line = "    local options=\047"
            for (i = 1; i <= n; i++) {
                word = forms(i, " ")
                if (length(line) + length(word) > 96) { print line; line = "       " }
                line = line (line ~ /[\047 ]$/ ? "" : " ") word
            }
            print line "\047"
        } else if (block == "zsh") {
            print "options=("
            for (i = 1; i <= n; i++) {
                names = short[i] != "-" && long[i] != "-" ? "\047{" forms(i, ",") "}\047" : forms(i, "")
                entry = (kind[i] == "answered" ? "(- *)" : "") (long[i] == "-" && value[i] != "-" ? "*" : "")
                entry = entry names "[" sq(lower_first(join(desc[i]))) "]"
                if (value[i] != "-") entry = entry ":" tolower(value[i]) ": "
                print "  \047" entry "\047"
            }
            print ")"
        } else if (block == "fish") {
            # A valued long option takes its value in the same word: after its "=" no other
            # completion is offered.
            for (i = 1; i <= n; i++) if (long[i] != "-" && value[i] != "-") valued = valued (valued == "" ? "" : "|") long[i]
            print "function __veskrun_option_value"
            print "    string match -q -r -- \047^(" valued ")=\047 (commandline -ct)"
            print "end"
            for (i = 1; i <= n; i++) {
                d = join(desc[i])
                d = d ~ /\047/ ? "\"" d "\"" : "\047" d "\047"
                # -e: after it an expression, and right after the expressions another -e.
                if (short[i] == "-e") when = "options expressions expression"; else when = "options"
                line = "complete -c Veskrun -n \047__veskrun_completing " when
                if (long[i] != "-" && value[i] != "-") {
                    line = line "; and not __veskrun_option_value\047 -a " long[i] "="
                } else {
                    line = line "\047"
                    if (short[i] != "-") line = line " -s " substr(short[i], 2)
                    if (long[i] != "-") line = line " -l " substr(long[i], 3)
                    if (value[i] != "-") line = line " -x"
                }
                print line " -d " d
            }
        } else if (block == "synopsis") {
            k = split(answered_forms("\n", "\n"), part, "\n"); s = ""
            for (i = 1; i <= k; i++) s = s (i == 1 ? "" : " | ") fl(part[i])
            print ".Nm"
            print ".Fl " s
        } else if (block == "options") {
            print ".Bl -tag -width Ds"
            for (i = 1; i <= n; i++) {
                if (kind[i] == "runtime") continue
                head = ".It"
                if (short[i] != "-") head = head " Fl " fl(short[i]) (long[i] != "-" ? " ," : "")
                if (long[i] != "-") head = head " Fl " fl(long[i]) (value[i] != "-" ? " Ns = Ns" : "")
                if (value[i] != "-") head = head " Ar " tolower(value[i])
                print head
                d = join(desc[i]); gsub(/\\/, "\\e", d)
                wrap(d (d ~ /[.!?]$/ ? "" : "."))
                if (kind[i] == "answered") wrap("Alone, it is answered with status 0; among other arguments it is passed to the runtime.")
            }
            print ".El"
            print ".Pp"
            print "Any other option that begins with two dashes is handed to the runtime,"
            print "for example"
            k = n_runtime
            for (i = 1; i <= k; i++) {
                if (i == k && k > 1) print "and"
                print ".Fl " fl(runtime[i]) (i == k ? " ." : i < k - 1 ? " ," : "")
            }
        } else if (block == "status") {
            print ".It 0"
            print "after"
            k = split(answered_forms("\n", "\nor\n"), part, "\n")
            for (i = 1; i <= k; i++) print (part[i] == "or" ? "or" : ".Fl " fl(part[i]) (part[i + 1] != "or" && i < k ? " ," : ""))
            print "alone."
        } else if (block == "readme-options") {
            print "Veskrun\047s own options:"
            print ""
            print "| option | effect |"
            print "|---|---|"
            for (i = 1; i <= n; i++) {
                if (kind[i] == "runtime") continue
                f = ""
                if (short[i] != "-") f = "`" short[i] (long[i] == "-" && value[i] != "-" ? " " value[i] : "") "`"
                if (long[i] != "-") f = f (f != "" ? ", " : "") "`" long[i] (value[i] != "-" ? "=" value[i] : "") "`"
                e = lower_first(join(desc[i]))
                if (kind[i] == "answered") e = e "; alone, answered with status 0, among other arguments passed to the runtime"
                print "| " f " | " e " |"
            }
            print ""
            k = n_runtime
            for (i = 1; i <= k; i++) s = s (i == 1 ? "" : i == k ? " and " : ", ") "`" runtime[i] "`"
            print "The usage text also names these of the runtime\047s, which are passed on like any other: " s "."
        } else if (block == "tests") {
            line = "inline constexpr const char* veskruns_own[] = {"
            for (i = 1; i <= n; i++) if (kind[i] != "runtime") {
                line = line (line ~ /{$/ ? "" : ", ") "\"" (long[i] != "-" ? long[i] (value[i] != "-" ? "=" : "") : short[i]) "\""
            }
            print line "};"
        } else if (block == "readme-status") {
            s = answered_forms("`, `", "` or `")
            print "- 0 after `" s "` alone;"
        } else {
            print "no block " block > "/dev/stderr"; exit 1
        }
    }' "$table"
}

[ "$mode" != usage ] || { block usage-text; exit; }

# Each place: its file, the block's name, the comment that starts its marker lines.
places="src/messages.h usage //
completions/Veskrun.bash bash #
completions/_Veskrun zsh #
completions/Veskrun.fish fish #
doc/Veskrun.1.in synopsis .\\\"
doc/Veskrun.1.in options .\\\"
doc/Veskrun.1.in status .\\\"
README.md readme-options <!--
README.md readme-status <!--
tests/support/options.h tests //"
stale=0
while read -r file name comment; do
    path=$source_dir/$file
    begin="$comment BEGIN options $name"
    end="$comment END options $name"
    [ "$comment" = "<!--" ] && begin="$begin -->" end="$end -->"
    lines=$(block "$name")
    new=$(mktemp)
    # From the environment, where awk takes the text as it is (-v would read its backslashes).
    # The marker lines may be indented; each must be there once.
    if ! BEGIN_LINE=$begin END_LINE=$end BLOCK_LINES=$lines awk '
        { line = $0; sub(/^[ \t]+/, "", line) }
        line == ENVIRON["END_LINE"] { print ENVIRON["BLOCK_LINES"]; inside = 0; ends++ }
        !inside { print }
        line == ENVIRON["BEGIN_LINE"] { inside = 1; begins++ }
        END { exit !(begins == 1 && ends == 1) }' "$path" >"$new"; then
        echo "$file: no single pair of marker lines '$begin' and '$end'" >&2
        rm "$new"
        stale=1
    elif cmp -s "$new" "$path"; then
        rm "$new"
    elif [ "$mode" = check ]; then
        echo "$file: the block '$name' is not what tools/options.sh writes from src/options.txt:" >&2
        diff "$path" "$new" >&2 || true
        rm "$new"
        stale=1
    else
        cat "$new" >"$path" && rm "$new"
        echo "wrote $file ($name)"
    fi
done <<<"$places"
exit "$stale"
