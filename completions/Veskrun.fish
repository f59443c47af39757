# SPDX-License-Identifier: MIT
# fish completion for Veskrun: its own options and the runtime's before the script or the first
# -e, and -e again right after the expressions; after the script, or the first word after the
# expressions, every word is the script's, and only file names are offered.

# True when the words before the cursor leave one of the states named: "options" (before the
# script and the first -e), "expressions" (right after -e pairs), "expression" (-e's own
# argument is being typed). The script's arguments are none of these.
function __veskrun_completing
    set -l words (commandline -opc)
    set -e words[1]
    set -l state options
    while set -q words[1]
        switch $words[1]
            case -e
                if not set -q words[2]
                    set state expression
                    break
                end
                set -e words[1]
                set state expressions
            case '--*'
                test $state = expressions; and return 1
            case '*'
                return 1
        end
        set -e words[1]
    end
    contains -- $state $argv
end

# The options, written by tools/options.sh from src/options.txt. A valued option is one word,
# not an option with a separate value: "--default-packages LIST" would make LIST the script.
# BEGIN options fish
function __veskrun_option_value
    string match -q -r -- '^(--default-packages)=' (commandline -ct)
end
complete -c Veskrun -n '__veskrun_completing options' -l help -d 'Print usage and exit'
complete -c Veskrun -n '__veskrun_completing options' -l version -d 'Print version and exit'
complete -c Veskrun -n '__veskrun_completing options' -l verbose -d 'Print information on progress'
complete -c Veskrun -n '__veskrun_completing options; and not __veskrun_option_value' -a --default-packages= -d "Attach these packages on startup; a comma-separated LIST of package names, or 'NULL'"
complete -c Veskrun -n '__veskrun_completing options' -l save -d 'Do save workspace at the end of the session'
complete -c Veskrun -n '__veskrun_completing options' -l no-environ -d "Don't read the site and user environment files"
complete -c Veskrun -n '__veskrun_completing options' -l no-site-file -d "Don't read the site-wide VESKprofile"
complete -c Veskrun -n '__veskrun_completing options' -l no-init-file -d "Don't read the user VESK profile"
complete -c Veskrun -n '__veskrun_completing options' -l restore -d 'Do restore previously saved objects at startup'
complete -c Veskrun -n '__veskrun_completing options' -l vanilla -d 'Combine --no-save, --no-restore, --no-site-file, --no-init-file and --no-environ'
complete -c Veskrun -n '__veskrun_completing options expressions expression' -s e -x -d 'Evaluate an expression instead of a script file'
# END options fish
# File names only where a file may stand: never in the value after "--default-packages=" (the
# user's package list), nor in -e's expression. fish makes its autosuggestions without running
# any condition, so the rule that offers none has no condition, and the file names come from a
# rule that has one.
complete -c Veskrun -f
complete -c Veskrun -n 'not __veskrun_completing expression; and not __veskrun_option_value' -F
