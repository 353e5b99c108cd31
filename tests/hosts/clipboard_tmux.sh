#!/usr/bin/env bash
# The clipboard of the terminal host, for real in a tmux pane (set-clipboard
# on, so that tmux takes OSC 52 and answers its questions from its paste
# buffers): the middle button pastes the PRIMARY selection, Ctrl+Shift+V the
# CLIPBOARD, Copy Buffer sets both; a terminal that does not answer pastes
# nothing.
#
#   clipboard_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail

source "$(dirname "$0")/tmux_support.bash" clipboard_tmux "$1" "$2"

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
t set -s extended-keys on
t set -s set-clipboard on
wait_for '$'

# The middle button pressed and let go at a 1-based column and row (SGR).
middle_click() {
  t send-keys -t vt -l $'\e[<1;'"$1;$2M"
  sleep 0.2
  t send-keys -t vt -l $'\e[<1;'"$1;$2m"
}

press "clear; VELLUX_DISPLAY=terminal $vellux; echo \"exit=\$?\"" Enter
# Each step waits for what the one before did, however slow the machine.
wait_for "Press any button or key!"
press F12  # the about box
wait_gone "Press any button or key!"

echo "1. the middle button: the PRIMARY selection typed in"
t set-buffer "middle é"
middle_click 30 10
wait_for "middle é"

echo "2. Ctrl+Shift+V: the CLIPBOARD typed in after it"
t set-buffer $'shifted\nnext line'
press C-S-v
wait_for "middle éshifted"
wait_for "next line"
pane | grep -q "Line: 2 .*Col: 10" || fail "the cursor is not after the pasted text"

echo "3. Copy Buffer: the line in both selections (two OSC 52 commands)"
t delete-buffer -b buffer0
t delete-buffer -b buffer1
press F2 F3 F4
wait_for "Delete block?"
press n
for _ in $(seq 50); do [[ $(t list-buffers | wc -l) == 2 ]] && break; sleep 0.1; done
[[ $(t list-buffers | wc -l) == 2 ]] || fail "Copy Buffer gave $(t list-buffers | wc -l) paste buffers, not 2: $(t list-buffers)"
for b in buffer2 buffer3; do
  cmp -s <(t show-buffer -b $b) <(printf 'next line\n') || fail "$b holds '$(t show-buffer -b $b)'"
done

echo "4. a terminal that does not answer: the middle button pastes nothing"
t set -s set-clipboard off
middle_click 30 10
sleep 1
press x
wait_for "next linex"
pane | grep -q "Line: 2 .*Col: 11" || fail "something more was typed: $(pane | head -3)"

press Escape
wait_for "Data in memory!"
press n
wait_for "exit=0"
echo "PASS"
