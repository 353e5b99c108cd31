#!/usr/bin/env bash
# The command shell and a utility in the terminal host, for real: VELLUX in
# an 80 x 30 tmux pane hands the terminal over (normal screen, the terminal's
# own modes, the child in the foreground, Ctrl+C to the child alone) and
# takes it back with the text as it was.
#
#   shell_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail

source "$(dirname "$0")/tmux_support.bash" shell_tmux "$1" "$2"

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
t set -s extended-keys on
wait_for '$'

press "clear; SHELL=/bin/sh VELLUX_DISPLAY=terminal $vellux; echo \"exit=\$?\"" Enter
wait_for "Line:"
sleep 0.3
press F12
sleep 0.3
type_text "kept text"
wait_for "kept text"

echo "1. the shell: the terminal handed over, Ctrl+C to the shell's job alone, exit"
press M-d
wait_for "Type exit to return to VELLUX v4.0!"
[[ $(flag alternate_on) == 0 ]] || fail "the shell runs on the alternate screen"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is hidden in the shell"
type_text 'echo made-$((6*7))'
press Enter
wait_for "made-42"
type_text "sleep 30"
press Enter
sleep 0.5
press C-c
sleep 0.3
type_text "echo still-here"
press Enter
wait_for "still-here"
type_text "exit"
press Enter
wait_for "Line:"
[[ $(flag alternate_on) == 1 ]] || fail "the editor is not back on the alternate screen"
pane | grep -qF "kept text" || fail "the text is not shown after the shell"

echo "2. a utility: Make Folder from the Utilities menu, answered in the pane"
press F1 Right Right Right Right m
wait_for "Name of the new folder:"
type_text "tmux folder"
press Enter
wait_for "Press a key to return to the editor."
press x
wait_for "Line:"
[[ -d "$work/tmux folder" ]] || fail "the utility made no folder"
pane | grep -qF "kept text" || fail "the text is not shown after the utility"

press Escape
sleep 0.3
press n
wait_for "exit=0"
echo "PASS"
