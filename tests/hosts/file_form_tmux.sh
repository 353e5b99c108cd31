#!/usr/bin/env bash
# The form of the text in the terminal's title, for real: VELLUX started in
# a tmux pane on a Unix UTF-8 file shows "(Unix, UTF-8)" in the pane's
# title, and a DOS file read over it "(DOS, CP437)".
#
#   file_form_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail

source "$(dirname "$0")/tmux_support.bash" file_form_tmux "$1" "$2"

title_is() {  # waits up to 5 s for the pane's title
  local i
  for ((i = 0; i < 50; i++)); do
    [[ $(flag pane_title) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "the pane's title is '$(flag pane_title)', not '$1'"
}

printf 'caf\xc3\xa9 au lait\nline two\n' >"$work/notes.md"
printf 'dos\r\nfile\r\n' >"$work/old.txt"
t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
wait_for '$'
press "clear; VELLUX_DISPLAY=terminal $vellux notes.md; echo \"exit=\$?\"" Enter
wait_for "Line:"
sleep 0.3
press F12  # the about box
wait_for "All"
press a
wait_for "au lait"
title_is "VELLUX v4.0 - notes.md (Unix, UTF-8)"

# Read with Clear: the text takes the DOS file's form.
press C-r
wait_for "Clear all text first"
press c
wait_for "Read"
press Tab
type_text "old.txt"
press Enter
wait_for "All"
press a
wait_for "file"
title_is "VELLUX v4.0 - old.txt (DOS, CP437)"
press Escape
wait_for "Data in memory!"
press n
wait_for "exit=0"
echo "file_form_tmux: all passed"
