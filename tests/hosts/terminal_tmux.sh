#!/usr/bin/env bash
# The terminal host for real: VELLUX started by a shell in an 80 x 30 tmux
# pane, driven with send-keys (and raw mouse reports), read back with
# capture-pane and the pane's own flags.
#
#   terminal_tmux.sh VELLUX_BINARY SCRATCH_DIR
#
# Each block below starts the editor, checks one behaviour and sees the pane
# back at its shell with the terminal restored.
set -euo pipefail

source "$(dirname "$0")/tmux_support.bash" terminal_tmux "$1" "$2"

# A raw SGR mouse report at a 1-based column and row: press, then release.
click() {
  t send-keys -t vt -l $'\e[<0;'"$1;$2M"
  sleep 0.2
  t send-keys -t vt -l $'\e[<0;'"$1;$2m"
}

# The file holds exactly the bytes of a printf format.
expect_bytes() {
  cmp -s "$1" <(printf "$2") || fail "$1 does not hold the expected bytes: $(od -c "$1" | head -5)"
}

# The editor's process, the child of the pane's shell (from /proc, so that
# nothing beyond bash and coreutils is needed).
editor_pid() {
  local shell stat pid rest
  shell=$(flag pane_pid)
  for stat in /proc/[0-9]*/stat; do
    read -r pid rest 2>/dev/null <"$stat" || continue
    rest=${rest##*) }  # past the command name, which may hold blanks
    [[ ${rest#* } == "$shell "* ]] && { echo "$pid"; return; }
  done
  fail "no editor process under the shell $shell"
}

# Starts the editor with ARGS and waits for its menu bar and status line.
# F12 means nothing to the editor: it closes the about box when one is shown.
# Waits up to 5 s until the terminal's cursor is WANT: "1 X,Y" shown on a
# cell, "0" hidden.
wait_cursor() {  # WANT WHAT
  local state='' i
  for ((i = 0; i < 50; i++)); do
    state=$(t display -p -t vt '#{cursor_flag} #{cursor_x},#{cursor_y}')
    [[ $state == "$1" || ($1 == 0 && $state == 0\ *) ]] && return 0
    sleep 0.1
  done
  fail "$2: the terminal's cursor is '$state', not '$1'"
}

start_editor() {
  press "clear; VELLUX_DISPLAY=terminal $vellux $*; echo \"exit=\$?\"" Enter
  wait_for "Line:"
  sleep 0.3
  press F12
  sleep 0.3
}

# The editor has ended with the exit code and the terminal is as before.
expect_shell_back() {
  wait_for "exit=$1"
  local i
  for ((i = 0; i < 50; i++)); do
    [[ $(flag pane_current_command) == bash ]] && break
    sleep 0.1
  done
  [[ $(flag alternate_on) == 0 ]] || fail "the pane is still on the alternate screen"
  [[ $(flag cursor_flag) == 1 ]] || fail "the cursor is still hidden"
  [[ $(flag mouse_any_flag) == 0 && $(flag mouse_button_flag) == 0 && $(flag mouse_sgr_flag) == 0 ]] ||
    fail "mouse reports are still on"
  press "clear; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|opost)' | tr '\n' ' '; echo" Enter
  wait_for "icanon"
  pane | grep -qE -- '(^| )-(icanon|echo|isig|icrnl|opost)( |$)' && fail "the terminal is left in raw mode"
  press "clear" Enter
  sleep 0.2
}

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
t set -s extended-keys on
t set -s set-clipboard on
wait_for '$'

echo "1. the picture: menu titles and status line"
start_editor
screen=$(pane)
for word in File Block Text Tools Utilities Help "Line:" "Col:"; do
  grep -qF -- "$word" <<<"$screen" || fail "no '$word' on the screen"
done
[[ $(flag alternate_on) == 1 ]] || fail "no alternate screen"
# The text cursor is the terminal's own, on line 1, column 1.
wait_cursor "1 0,2" "the about box closed"
[[ $(flag mouse_any_flag) == 1 && $(flag mouse_sgr_flag) == 1 ]] || fail "no SGR mouse reports with motion"

echo "2. Esc ends the program and the pane is back at its shell"
press Escape
expect_shell_back 0

echo "3. keys and the mouse reach the editor: an alert closed by Enter, then by a click"
start_editor missing.txt
wait_for "not found!"
press Enter
wait_gone "not found!"
press Escape
expect_shell_back 0
start_editor missing.txt
wait_for "not found!"
row=$(pane | grep -nF "OK!" | head -1 | cut -d: -f1)
column=$(pane | sed -n "${row}p" | sed 's/OK!.*//' | LC_ALL=C.UTF-8 wc -m)
click "$column" "$row"
wait_gone "not found!"
press Escape
expect_shell_back 0

echo "4. Ctrl+Z suspends and fg brings the picture back"
start_editor
press C-z
wait_for "Stopped"
[[ $(flag alternate_on) == 0 && $(flag cursor_flag) == 1 ]] || fail "the terminal was not given back on Ctrl+Z"
press "clear; fg; echo \"exit=\$?\"" Enter
wait_for "Line:"
[[ $(flag alternate_on) == 1 ]] || fail "the picture did not come back"
press Escape
expect_shell_back 0

echo "5. a window smaller than 80 x 30 asks to be enlarged; a resize repaints"
start_editor
t resize-window -t vt -x 70 -y 20
wait_for "Please enlarge the terminal"
t resize-window -t vt -x 80 -y 30
wait_for "Line:"
wait_gone "Please enlarge"
press Escape
expect_shell_back 0

echo "6. SIGTERM ends the editor with the terminal restored and the text saved"
rm -f "$work/vellux.save"
start_editor
type_text "keep me"
wait_for "keep me"
kill -TERM "$(editor_pid)"
expect_shell_back 143
expect_bytes "$work/vellux.save" 'keep me\r\n'
rm -f "$work/vellux.save"

echo "6b. every other signal that would end the program does the same, and says where the text went"
for sig in QUIT HUP INT USR1 USR2 ALRM XCPU XFSZ VTALRM PROF; do
  rm -f "$work/vellux.save" "$work/err.txt"
  start_editor "2>'$work/err.txt'"
  type_text "keep $sig"
  wait_for "keep $sig"
  kill -"$sig" "$(editor_pid)"
  expect_shell_back $((128 + $(kill -l "$sig")))
  expect_bytes "$work/vellux.save" "keep $sig\\r\\n"
  grep -qxF "vellux: the text was saved in $work/vellux.save" "$work/err.txt" ||
    fail "SIG$sig: standard error says $(cat "$work/err.txt")"
done
rm -f "$work/vellux.save" "$work/err.txt"

echo "6c. SIGTERM in the second of 'Completed' after a load saves exactly the text, named in full"
printf 'one\r\ntwo\r\n' >"$work/short.txt"
start_editor short.txt "2>'$work/err.txt'"
wait_for "Printables"
press a
wait_for "Completed"
kill -TERM "$(editor_pid)"
expect_shell_back 143
expect_bytes "$work/short.txt.save" 'one\r\ntwo\r\n'
grep -qxF "vellux: the text was saved in $work/short.txt.save" "$work/err.txt" ||
  fail "standard error says $(cat "$work/err.txt")"
rm -f "$work/short.txt.save"

echo "6d. when the file's folder, home, the current folder and the state folder take no text, /tmp does"
press "clear; (cd /proc && HOME=/sys XDG_STATE_HOME=/proc/none VELLUX_DISPLAY=terminal exec $vellux 2>'$work/err.txt'); echo \"exit=\$?\"" Enter
wait_for "Line:"
sleep 0.3
press F12
sleep 0.3
type_text "lost"
wait_for "lost"
kill -TERM "$(editor_pid)"
expect_shell_back 143
saved=$(sed -n 's|^vellux: the text was saved in \(/tmp/vellux\.save[.0-9]*\)$|\1|p' "$work/err.txt")
[[ -n $saved ]] || fail "standard error says $(cat "$work/err.txt")"
expect_bytes "$saved" 'lost\r\n'
rm -f "$saved"

echo "7. a crash signal restores the terminal and still ends the program"
press "ulimit -c 0" Enter
start_editor
kill -SEGV "$(editor_pid)"
wait_for "exit="
pane | grep -qF "exit=0" && fail "a crash ended with exit code 0"
code=$(pane | grep -o 'exit=[0-9]*' | tail -1 | cut -d= -f2)
expect_shell_back "$code"

echo "8. typed text saved through the file selector with Ctrl+W; the title"
title_before=$(flag pane_title)
start_editor
type_text "Hello tmux"
press Enter
type_text "second line"
wait_for "second line"
wait_cursor "1 11,3" "after 'second line'"
press C-w
wait_for "Save File"
wait_cursor 0 "the file selector open"
press Tab
type_text "$work/out.txt"
press Enter
wait_for "Completed"
wait_gone "Completed"
wait_cursor "1 11,3" "the file selector closed"
expect_bytes "$work/out.txt" 'Hello tmux\r\nsecond line\r\n'
# The pane's title names the saved file; the old title comes back at the end.
[[ $(flag pane_title) == "VELLUX v4.0 - out.txt (DOS, CP437)" ]] || fail "the pane's title is '$(flag pane_title)'"
# Copy Buffer (F2, F3, F4, No) of the second line reaches tmux's clipboard.
press F2
press F3
press F4
wait_for "Delete block?"
press n
wait_gone "Delete block?"
for ((i = 0; i < 50; i++)); do [[ $(t show-buffer 2>/dev/null) == "second line" ]] && break; sleep 0.1; done
[[ $(t show-buffer 2>/dev/null) == "second line" ]] || fail "Copy Buffer left '$(t show-buffer 2>&1)' on the clipboard"
press Escape
wait_for "Data in memory!"
press n
expect_shell_back 0
[[ $(flag pane_title) == "$title_before" ]] || fail "the title '$title_before' did not come back: '$(flag pane_title)'"

echo "terminal_tmux: all passed"
