#!/usr/bin/env bash
# The terminal host made to end, or kept waiting, for real: VELLUX in an
# 80 x 30 tmux pane, ended by signals while the shell or a print command
# runs, and the messages it leaves where the user can see them.
#
#   ending_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail

source "$(dirname "$0")/tmux_support.bash" ending_tmux "$1" "$2"

# The editor's process: the child of the pane's shell.
editor_pid() {
  local pid
  pid=$(pgrep -P "$(flag pane_pid)" | head -1)
  [[ -n $pid ]] || fail "no editor process under the pane's shell"
  echo "$pid"
}

# Starts the editor with the environment and arguments given, its menu bar
# and status line shown; F12 closes the about box.
# Each start has a state folder of its own: the recovery file that a signal
# leaves behind would otherwise be offered to the next start.
starts=0
start_editor() {
  starts=$((starts + 1))
  press "clear; env XDG_STATE_HOME='$work/state$starts' $* $vellux; echo \"exit=\$?\"" Enter
  wait_for "Press any button or key!"
  # F12 again where a slow start (the sanitizer build) had not yet taken
  # the first: the about box must be gone before anything is typed.
  local i j
  for ((i = 0; i < 10; i++)); do
    press F12
    for ((j = 0; j < 20; j++)); do
      pane | grep -qF "Press any button or key!" || return 0
      sleep 0.1
    done
  done
  fail "the about box never went"
}

# The editor has ended with the code, and the pane is off the alternate screen.
expect_end() {
  wait_for "exit=$1"
  [[ $(flag alternate_on) == 0 ]] || fail "the pane is still on the alternate screen"
}

# The pane with its wrapped lines joined.
joined() { t capture-pane -pJ -t vt; }

expect_bytes() {
  cmp -s "$1" <(printf "$2") || fail "$1 does not hold the expected bytes: $(od -c "$1" | head -5)"
}

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
wait_for '$'

echo "1. the message about the save is seen once the terminal is restored"
start_editor VELLUX_DISPLAY=terminal
type_text "seen"
wait_for "seen"
kill -TERM "$(editor_pid)"
expect_end 143
joined | grep -qxF "vellux: the text was saved in $work/vellux.save" || fail "the message is not on the screen"
expect_bytes "$work/vellux.save" 'seen\r\n'
rm -f "$work/vellux.save"

echo "2. SIGTERM while the shell of Alt+D runs (bash ignores it): saved at once, then the shell told"
start_editor VELLUX_DISPLAY=terminal SHELL=/bin/bash
type_text "in the shell"
wait_for "in the shell"
press M-d
wait_for "Type exit"
sleep 0.5
kill -TERM "$(editor_pid)"
expect_end 143
expect_bytes "$work/vellux.save" 'in the shell\r\n'
joined | grep -qF "vellux: the text was saved in $work/vellux.save" || fail "the message is not on the screen"
rm -f "$work/vellux.save"
press "clear" Enter

echo "3. SIGSEGV sent from outside saves the text like SIGTERM"
start_editor VELLUX_DISPLAY=terminal
type_text "faulted"
wait_for "faulted"
kill -SEGV "$(editor_pid)"
expect_end 139
expect_bytes "$work/vellux.save" 'faulted\r\n'
rm -f "$work/vellux.save"

echo "4. a print command that never ends: Esc pauses the job at once, Abort ends it and the command"
# A length of its own, so that another run of this test is not taken for it.
never_ends="sleep 31.$$"
start_editor VELLUX_DISPLAY=terminal "VELLUX_PRINTER='|exec $never_ends'"
type_text "to print"
press Enter
type_text "more"
press C-p
sleep 0.5
press Escape
wait_for "Printing paused"
press a
wait_gone "Printing paused"
for ((i = 0; i < 50; i++)); do
  pgrep -fx "$never_ends" >/dev/null || break
  sleep 0.1
done
pgrep -fx "$never_ends" >/dev/null && fail "the print command still runs after Abort"
# The editor goes on: typing reaches it.
type_text "!"
wait_for "more!"
echo "4b. SIGTERM while the command keeps the job waiting ends the editor at once"
press C-p
sleep 0.5
kill -TERM "$(editor_pid)"
expect_end 143
expect_bytes "$work/vellux.save" 'to print\r\nmore!\r\n'
rm -f "$work/vellux.save"

echo "5. a shell that is missing: the reason in an alert once the screen is back"
start_editor VELLUX_DISPLAY=terminal COMSPEC=/usr/bin/no-such-zsh
press M-d
wait_for "can't run"
wait_for "'/usr/bin/no-such-zsh':"
wait_for "No such file or directory"
pane | grep -qF "Line:" || fail "the editor's screen is not back under the alert"
press Enter
wait_gone "can't run"
press Escape
expect_end 0

echo "all ending checks passed"
