#!/usr/bin/env bash
# Where a print job to the virtual printer went, in the terminal host for
# real: the PDF's path before the terminal's title (OSC 2, read back as the
# tmux pane's title) for a few seconds, then the title as it was; the
# picture in the pane the same as before the job.
#
#   print_notice_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail

source "$(dirname "$0")/tmux_support.bash" print_notice_tmux "$1" "$2"

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
wait_for '$'

wait_title() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(flag pane_title) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "the title is '$(flag pane_title)', not '$1'"
}

press "clear; DBUS_SESSION_BUS_ADDRESS= XDG_RUNTIME_DIR= VELLUX_PRINTER=pdf:$work/out.pdf VELLUX_DISPLAY=terminal $vellux; echo \"exit=\$?\"" Enter
# Each step waits for what the one before did, however slow the machine.
wait_for "Press any button or key!"
press F12  # the about box
wait_gone "Press any button or key!"
type_text "printed"
press Enter
type_text "text"
wait_title "VELLUX v4.0"
for _ in $(seq 100); do pane | grep -q "text" && pane | grep -q "Line: 2 .*Col: 5" && break; sleep 0.1; done
before=$(pane)
press C-p
wait_title "Printed to $work/out.pdf - VELLUX v4.0"
[[ -s $work/out.pdf ]] || fail "no PDF"
[[ $(pane) == "$before" ]] || fail "the picture changed: $(pane | head -5)"
sleep 4
wait_title "VELLUX v4.0"

press Escape
wait_for "Data in memory!"
press n
wait_for "exit=0"
echo "PASS"
