#!/usr/bin/env bash
# The SDL window told to end while the shell of Alt+D runs in it (bash,
# which ignores SIGTERM): the text is saved at once and the editor ends
# with 143, the shell told too, on a virtual X server.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" ending_xvfb "$1" "$2"
export HOME=$scratch

if SHELL=/bin/bash start_editor shell; then
  xdotool windowfocus --sync "$wid"
  xdotool key space  # the about box
  xdotool type --delay 15 "in the window"
  sleep 0.3
  xdotool key alt+d
  # The text screen: black where the menu bar was.
  for _ in $(seq 100); do
    shot && [[ $(pixels "$scratch/window.xwd" pixel 450 8) == 000000 ]] && break
    sleep 0.1
  done
  sleep 0.5
  shell_pid=$(pgrep -P "$vellux_pid" | head -1)
  [[ -n $shell_pid ]] || fail "no shell under the editor"
  kill -TERM "$vellux_pid"
  for _ in $(seq 50); do running || break; sleep 0.1; done
  if running; then
    fail "still running 5 s after SIGTERM while the shell runs"
  else
    wait "$vellux_pid"
    rc=$?
    vellux_pid=''
    [[ $rc == 143 ]] || fail "exit code $rc, not 143"
    cmp -s "$scratch/vellux.save" <(printf 'in the window\r\n') || fail "vellux.save: $(od -c "$scratch/vellux.save" | head -3)"
    grep -qxF "vellux: the text was saved in $scratch/vellux.save" "$scratch/shell.out" ||
      fail "the message: $(cat "$scratch/shell.out")"
  fi
  for _ in $(seq 50); do [[ -n $shell_pid ]] && kill -0 "$shell_pid" 2>/dev/null || break; sleep 0.1; done
  [[ -n $shell_pid ]] && kill -0 "$shell_pid" 2>/dev/null && fail "the shell still runs"
fi

((failures == 0)) && echo "ending_xvfb: all passed"
exit $((failures > 0))
