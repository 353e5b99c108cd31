#!/usr/bin/env bash
# The command shell and a utility in the terminal host, for real: VELLUX in
# an 80 x 30 tmux pane hands the terminal over (normal screen, the terminal's
# own modes, the child in the foreground, Ctrl+C to the child alone) and
# takes it back with the text as it was.
#
#   shell_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail

vellux=$(realpath "$1")
scratch=$2
command -v tmux >/dev/null || { echo "shell_tmux: tmux is missing (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/shell_tmux.XXXXXX")
socket="$work/tmux.socket"

t() { tmux -S "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- the pane ----" >&2
  t capture-pane -p -t vt >&2 || true
  echo "------------------" >&2
  exit 1
}

pane() { t capture-pane -p -t vt; }
flag() { t display -p -t vt "#{$1}"; }
press() { t send-keys -t vt "$@"; }
type_text() { t send-keys -t vt -l -- "$1"; }

wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the pane never showed '$1'"
}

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
wait_for "Type EXIT to return to VELLUX v4.0!"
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
