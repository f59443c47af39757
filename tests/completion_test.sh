#!/bin/bash
# SPDX-License-Identifier: MIT
# Shell completion as a user meets it: bash with bash-completion, zsh after compinit, and fish,
# each loading the project's own completion file, run interactively in a pseudo-terminal
# (tmux). Each row types a line and TAB, then a marker; once the marker shows, every key before
# it has been handled, and the line is read off the screen. No fixed waits: each wait ends as
# soon as the screen shows what it waits for, and gives up after a bound. Each shell's list for
# "Veskrun -" must also name exactly the options of src/options.txt, no more and no fewer.
# With BUILD_DIR, also fish after an install to a scratch prefix, set up as the README says for
# /usr/local: the README's line in config.fish, and the completion fish generates from the
# installed manual page (as it does on its first start) there to be outranked.
# Usage: completion_test.sh SOURCE_DIR VESKRUN [BUILD_DIR]   (VESKRUN_EMULATOR: how to run VESKRUN)
set -u
keep_going=yes
. "$(dirname "$0")/lib.sh"
source_dir=$1 veskrun=$2 build_dir=${3:-}
tmux_() { tmux -S "$scratch/tmux.socket" -f /dev/null "$@"; } # its socket goes with the scratch directory
at_exit() { tmux_ kill-server 2>/dev/null; }
marker='#END'
bound=30 # seconds: CI may run on two busy cores

for tool in tmux bash zsh fish; do
    need_program "$tool"
done
[ -r /usr/share/bash-completion/bash_completion ] ||
    { echo "completion test: bash-completion is not installed (Debian package bash-completion)" >&2; exit 1; }

# A home, a PATH with Veskrun on it, and a working directory with a few files to complete.
mkdir -p "$scratch/home" "$scratch/bin" "$scratch/cwd/sub" "$scratch/zsh/functions" "$scratch/fish"
ln -s "$veskrun" "$scratch/bin/Veskrun"
touch "$scratch/cwd/s.vesk" "$scratch/cwd/task.vesk" "$scratch/cwd/sub/data.csv"
cat >"$scratch/bashrc" <<RC
PS1='\$ '
. /usr/share/bash-completion/bash_completion
. '$source_dir/completions/Veskrun.bash'
RC
cp "$source_dir/completions/_Veskrun" "$scratch/zsh/functions/"
cat >"$scratch/zsh/.zshrc" <<RC
fpath=('$scratch/zsh/functions' \$fpath)
autoload -Uz compinit && compinit -u -d '$scratch/zsh/compdump'
PS1='\$ '
RC
cp "$source_dir/completions/Veskrun.fish" "$scratch/fish/"
fish_setup="set -g fish_complete_path '$scratch/fish'; set -g fish_greeting; set -g fish_autosuggestion_enabled 0; function fish_prompt; printf '\$ '; end"

shell_command() { # SHELL
    local env="env -i HOME=$scratch/home TERM=screen LANG=C.UTF-8 PATH=$scratch/bin:/usr/bin:/bin"
    case $1 in
    bash) echo "$env bash --noprofile --rcfile $scratch/bashrc -i" ;;
    zsh) echo "$env ZDOTDIR=$scratch/zsh zsh -i" ;;
    fish) printf '%s fish --no-config -i -C %q' "$env" "$fish_setup" ;;
    suggesting-fish) printf '%s fish --no-config -i -C %q' "$env" "${fish_setup/fish_autosuggestion_enabled 0/fish_autosuggestion_enabled 1}" ;;
    installed-fish) echo "env -i HOME=$scratch/fish-home TERM=screen LANG=C.UTF-8 PATH=$scratch/prefix/bin:/usr/bin:/bin fish -i" ;;
    esac
}

# Waits until a line of the screen is exactly LINE (a prompt) or, with a second argument, until
# one ends with it; prints that line. Returns 1 when the bound passes first.
wait_for() { # SESSION TEXT [suffix]
    local deadline=$((SECONDS + bound)) screen line
    while ((SECONDS < deadline)); do
        screen=$(tmux_ capture-pane -p -t "$1" 2>/dev/null)
        while IFS= read -r line; do
            line=${line%"${line##*[! ]}"} # trailing blanks are the terminal's, not the line's
            if [[ $# -eq 2 && $line == "$2" ]] || [[ $# -eq 3 && $line == *"$2" ]]; then
                printf '%s\n' "$line"
                return 0
            fi
        done <<<"$screen"
        sleep 0.02
    done
    printf '%s\n' "$screen" >"$scratch/last-screen"
    return 1
}

# Types LINE and TAB in SHELL (TABS times, default once); the line as it then stands must be
# WANTED. A second TAB takes the first entry of a menu the first one offered (zsh and fish), or
# lists it and leaves the line alone (bash): with two, the line also shows whether a menu of
# several entries was offered at all.
check() { # SHELL LINE WANTED [TABS]
    local session got tab
    ((++rows))
    session=$(start_shell "$1") || return
    tmux_ send-keys -t "$session" -l "$2"
    for ((tab = 0; tab < ${4:-1}; tab++)); do tmux_ send-keys -t "$session" Tab; done
    tmux_ send-keys -t "$session" -l "$marker"
    if got=$(wait_for "$session" "$marker" suffix); then
        [ "$got" = "\$ $3$marker" ] || fail "$1: '$2' and TAB gives '${got#\$ }', not '$3$marker'"
    else
        fail "$1: '$2' and TAB: the marker did not show within ${bound}s: $(cat "$scratch/last-screen")"
    fi
    tmux_ kill-session -t "$session"
}
# Starts SHELL in a session of its own; prints the session's name. Returns 1 without a prompt.
start_shell() { # SHELL
    local session="$1-$((++sessions))"
    tmux_ new-session -d -s "$session" -x 200 -y 50 -c "$scratch/cwd" "$(shell_command "$1")"
    if ! wait_for "$session" '$' >/dev/null; then
        fail "$1 showed no prompt within ${bound}s: $(cat "$scratch/last-screen")"
        tmux_ kill-session -t "$session"
        return 1
    fi
    echo "$session"
}

# What SHELL lists for "Veskrun -" and TAB (two for bash, which lists on the second; one for
# zsh and fish, where a second would pick the first), as it stands on the screen: the option
# names, without "=" (the typed rows check where one follows), and without the descriptions
# zsh puts behind " -- " and fish in parentheses. Waits until the list shows and holds still.
listing() { # SHELL
    local session screen previous='' deadline=$((SECONDS + bound))
    session=$(start_shell "$1") || return
    tmux_ send-keys -t "$session" -l 'Veskrun -'
    if [ "$1" = bash ]; then tmux_ send-keys -t "$session" Tab Tab; else tmux_ send-keys -t "$session" Tab; fi
    while ((SECONDS < deadline)); do
        screen=$(tmux_ capture-pane -p -t "$session" | grep -v '^\$ ')
        [[ $screen == *--help* && $screen == "$previous" ]] && break
        previous=$screen
        sleep 0.05
    done
    tmux_ kill-session -t "$session"
    sed -e ':a' -e 's/([^()]*)//g' -e 'ta' -e 's/ -- .*//' <<<"$screen" |
        grep -oE '(^| )--?[a-zA-Z][a-zA-Z-]*' | tr -d ' ' | sort -u | tr '\n' ' '
}
# The options of the table, src/options.txt: its long and short forms; the long options that
# take their value after "=".
table_rows() { grep -E '^(-|--[a-z][a-z-]*) +(-|-[a-zA-Z]) ' "$source_dir/src/options.txt"; }
table_options=$(table_rows | awk '{ print $1; print $2 }' | grep -vx -- - | sort -u | tr '\n' ' ')
valued_options=$(table_rows | awk '$1 != "-" && $4 != "-" { print $1 "=" }' | tr '\n' ' ')

sessions=0 rows=0
# One server for every row: with exit-empty off, it stays up between one row's session and the
# next's, where it would otherwise be exiting as the next one connects.
tmux_ start-server \; set-option -g exit-empty off

for shell in bash zsh fish; do
    # Every option of the table, and no other.
    got=$(listing $shell)
    [ "$got" = "$table_options" ] || fail "$shell lists '$got' for 'Veskrun -'; src/options.txt names '$table_options'"
    # Veskrun's own options, completed whole, the one that takes a value without a blank.
    check $shell 'Veskrun --verb' 'Veskrun --verbose '
    check $shell 'Veskrun --no-env' 'Veskrun --no-environ '
    # An option that takes a value completes to its "=", without a blank; the value is the
    # user's (a package list, say): after the "=" the line stays as it is, and
    # no menu (of file names, say) is offered.
    for option in $valued_options; do
        check $shell "Veskrun ${option:0:$((${#option} - 3))}" "Veskrun $option"
        check $shell "Veskrun $option" "Veskrun $option" 2
    done
    # Before the script: options and file names.
    check $shell 'Veskrun --vanilla ta' 'Veskrun --vanilla task.vesk '
    # After the script, or the expressions, every word is the script's: file names only.
    check $shell 'Veskrun s.vesk --verb' 'Veskrun s.vesk --verb'
    check $shell 'Veskrun s.vesk ta' 'Veskrun s.vesk task.vesk '
    check $shell 'Veskrun -e x --verb' 'Veskrun -e x --verb'
    check $shell 'Veskrun -e x --vanilla -' 'Veskrun -e x --vanilla -'
    check $shell 'Veskrun -e x ta' 'Veskrun -e x task.vesk '
    # Right after the expressions, another -e.
    check $shell 'Veskrun -e x -' 'Veskrun -e x -e '
done
# fish's other ways of asking. Its autosuggestion runs no condition of a completion (so for
# Veskrun it suggests from the history alone): after "--default-packages=" it suggests nothing.
# A file name suggested for cat shows how soon a suggestion comes; an absent one is waited for
# four times as long, the one wait of fixed length here.
if session=$(start_shell suggesting-fish); then
    ((rows += 2))
    started=$(date +%s%N)
    tmux_ send-keys -t "$session" -l 'cat ta'
    if wait_for "$session" '$ cat task.vesk' >/dev/null; then
        took=$((($(date +%s%N) - started) / 1000000))
        tmux_ send-keys -t "$session" C-u
        tmux_ send-keys -t "$session" -l 'Veskrun --default-packages='
        wait_for "$session" '$ Veskrun --default-packages=' suffix >/dev/null
        sleep "$(((4 * took + 200) / 1000)).$(((4 * took + 200) % 1000 / 100))"
        got=$(tmux_ capture-pane -p -t "$session" | grep -m1 '^\$ Veskrun --default-packages=' | sed 's/ *$//')
        [ "$got" = '$ Veskrun --default-packages=' ] || fail "fish suggests '${got#\$ Veskrun --default-packages=}' after 'Veskrun --default-packages='"
    else
        fail "fish suggested no file name for 'cat ta' within ${bound}s: $(cat "$scratch/last-screen")"
    fi
    tmux_ kill-session -t "$session"
fi
# complete -C, as a script asks: nothing after "--default-packages=", file names before the script.
asked() { (cd "$scratch/cwd" && env -i HOME="$scratch/home" PATH="$scratch/bin:/usr/bin:/bin" fish --no-config -c "$fish_setup; complete -C '$1'"); }
((rows += 2))
got=$(asked 'Veskrun --default-packages=')
[ -z "$got" ] || fail "fish's complete -C 'Veskrun --default-packages=' offers $(echo $got)"
got=$(asked 'Veskrun --vanilla ta')
[ "$got" = task.vesk ] || fail "fish's complete -C 'Veskrun --vanilla ta' offers '$(echo $got)', not task.vesk"
if [ -n "$build_dir" ]; then
    prefix=$scratch/prefix
    # VESKRUN's level, as a component, which leaves the user's install_manifest.txt as it is.
    cmake --install "$build_dir" --component "$(basename "$(dirname "$veskrun")")" --prefix "$prefix" \
        >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
    mkdir -p "$scratch/fish-home/.config/fish"
    env -i HOME="$scratch/fish-home" PATH=/usr/bin:/bin MANPATH="$prefix/share/man" fish --no-config -c fish_update_completions \
        >/dev/null 2>&1 || fail "fish_update_completions failed"
    readme_line=$(grep -m1 '^set -p fish_complete_path ' "$source_dir/README.md") || fail "the README has no fish_complete_path line"
    { printf '%s\n' "${readme_line//\/usr\/local/$prefix}"
      printf '%s\n' "set -g fish_greeting; set -g fish_autosuggestion_enabled 0; function fish_prompt; printf '\$ '; end"
    } >"$scratch/fish-home/.config/fish/config.fish"
    check installed-fish 'Veskrun --def' 'Veskrun --default-packages='
    check installed-fish 'Veskrun --default-packages=' 'Veskrun --default-packages=' 2
fi
[ "$failed" -eq 0 ] && echo "completion test: ok ($rows rows and the option list in bash, zsh and fish)"
exit "$failed"
