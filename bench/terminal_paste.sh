#!/usr/bin/env bash
# A paste of 5,000 lines (about 286 KB) into the editor in an 80 x 30 tmux
# pane, side by side with vim (vim-nox, no settings, in insert mode) in the
# same pane: the time from the paste until the status line (vim's ruler)
# shows the last line. Then the bytes each sends to the terminal for one
# typed character and for one cursor move. Fails when the paste takes more
# than twice as long as vim's.
#   bench/terminal_paste.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
vellux="$(cd "$build" && pwd)/vellux"
command -v tmux >/dev/null || { echo "terminal_paste: tmux is missing"; exit 1; }
vim=$(command -v vim.nox || command -v vim || true)
[[ -n $vim ]] || { echo "terminal_paste: vim is missing (vim-nox)"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-paste.XXXXXX")
socket="$work/tmux.socket"
t() { tmux -S "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true; sleep 0.2; rm -rf "$work" 2>/dev/null || true' EXIT

awk 'BEGIN { for (i = 1; i <= 5000; i++) printf "line %5d of the pasted text, typed in at full speed %4d\n", i, i % 997 }' >"$work/paste.txt"
bytes=$(wc -c <"$work/paste.txt")

t new-session -d -s b -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
t load-buffer -b paste "$work/paste.txt"

pane() { t capture-pane -p -t b; }
wait_for() {  # TEXT [SECONDS]
  local end=$((SECONDS + ${2:-60}))
  until pane | grep -qF -- "$1"; do
    ((SECONDS < end)) || { echo "terminal_paste: never saw '$1'"; pane; exit 1; }
    sleep 0.05
  done
}
now() { date +%s.%N; }

# Starts PROGRAM, pastes, prints the seconds until DONE shows, leaves it running.
paste_into() {  # START_COMMAND READY DONE
  t send-keys -t b "clear; $1" Enter
  wait_for "$2"
  local start end
  start=$(now)
  t paste-buffer -b paste -t b
  wait_for "$3" 600
  end=$(now)
  echo "$end - $start" | bc
}

# Bytes the pane receives for KEY, once the program has settled.
bytes_for() {  # KEY
  sleep 1
  : >"$work/out"
  t pipe-pane -t b "cat >>'$work/out'"
  t send-keys -t b "$1"
  sleep 1
  t pipe-pane -t b
  wc -c <"$work/out"
}

vellux_time=$(paste_into "VELLUX_DISPLAY=terminal '$vellux'" "Line:" "Line: 5001")
vellux_char=$(bytes_for x)
vellux_move=$(bytes_for Left)
t send-keys -t b Escape
wait_for "Data in memory!"
t send-keys -t b n
until [[ $(t display -p -t b '#{pane_current_command}') == bash ]]; do sleep 0.1; done

vim_time=$(paste_into "'$vim' -u NONE -N -n -i NONE -c 'set ruler' -c startinsert" "0,0-1" "5001,")
vim_char=$(bytes_for x)
vim_move=$(bytes_for Left)
t send-keys -t b Escape ":q!" Enter

printf "terminal paste of %d lines (%d bytes): VELLUX %.2f s, vim %.2f s (%.2fx)\n" 5000 "$bytes" \
  "$vellux_time" "$vim_time" "$(echo "$vellux_time / $vim_time" | bc -l)"
printf "bytes sent for a typed character: VELLUX %d, vim %d; for a cursor move: VELLUX %d, vim %d\n" \
  "$vellux_char" "$vim_char" "$vellux_move" "$vim_move"
if (($(echo "$vellux_time > 2 * $vim_time" | bc -l))); then
  echo "terminal_paste: the paste took more than twice as long as vim's"
  exit 1
fi
