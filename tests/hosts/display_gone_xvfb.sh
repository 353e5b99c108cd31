#!/usr/bin/env bash
# The window's X server gone under a live editor holding typed text. Killed:
# the editor ends within seconds with code 129, as for a lost terminal, says
# so, and vellux.save holds exactly the text (nothing when there is none).
# Stopped, so that what the editor asks of it waits for ever: a SIGTERM still
# ends the editor within seconds, with code 143 and the text saved. (A loaded
# machine is allowed 10 s; before the mend the editor spun or hung for ever.)
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" display_gone_xvfb "$1" "$2"
export HOME=$scratch  # where a save that fails in the working directory goes next

text=$'kept text\r\nline two\r\n'

# Types the two lines, then Down on the last line: its bell in the log says
# that every key before it has been taken in.
type_text() {
  xdotool windowfocus --sync "$wid"
  xdotool key space  # the about box
  xdotool type --delay 15 "kept text"
  xdotool key Return
  xdotool type --delay 15 "line two"
  xdotool key Down
  for _ in $(seq 100); do grep -q '"event":"bell"' "$scratch/$name.log" && return 0; sleep 0.1; done
  fail "$name: the typed text did not arrive"
  return 1
}

# Waits up to `seconds` for the editor to end; checks its code, the log's
# last line and its message, and the save file: the text, or none.
expect_end() {
  local seconds=$1 code=$2 message=$3 saved=$4
  local start=${EPOCHREALTIME/./} waited=0
  while running && ((waited < seconds * 1000)); do
    sleep 0.1
    waited=$(((${EPOCHREALTIME/./} - start) / 1000))
  done
  if running; then
    fail "$name: still running $seconds s later, $(awk '{print $14 + $15}' "/proc/$vellux_pid/stat") CPU ticks used"
    kill -KILL "$vellux_pid"
  fi
  note "$name: ended after $waited ms"
  wait "$vellux_pid"
  local rc=$?
  vellux_pid=''
  [[ $rc == "$code" ]] || fail "$name: exit code $rc, not $code"
  tail -1 "$scratch/$name.log" | grep -qx "{\"event\":\"exit\",\"code\":$code}" ||
    fail "$name: the log does not end with the exit line"
  grep -qxF "$message" "$scratch/$name.out" || fail "$name: the output lacks '$message'"
  if [[ -n $saved ]]; then
    grep -qxF "vellux: the text was saved in $scratch/vellux.save" "$scratch/$name.out" ||
      fail "$name: the output does not name the save file"
    cmp -s "$scratch/vellux.save" <(printf '%s' "$saved") ||
      fail "$name: vellux.save holds $(od -c "$scratch/vellux.save" 2>&1 | head -3)"
  else
    [[ ! -e $scratch/vellux.save ]] || fail "$name: a save file without a text"
  fi
  echo "$name printed:"
  cat "$scratch/$name.out"
  rm -f "$scratch/vellux.save"
  note "$name: ended"
}

# The X server ended by SIGTERM: one killed with -9 would leave its lock file
# in /tmp.
end_server() {
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=''
}

# Ended under a text, and under an editor with nothing typed (the about box up).
if start_editor killed; then
  type_text
  end_server
  expect_end 10 129 "vellux: the connection to the display $DISPLAY was lost" "$text"
fi
start_xvfb
if start_editor killed_empty; then
  end_server
  expect_end 10 129 "vellux: the connection to the display $DISPLAY was lost" ''
fi

# Stopped: the editor takes the signal and saves, then waits on the server
# as it ends, until the connection is let go.
start_xvfb
if start_editor stopped; then
  type_text
  kill -STOP "$xvfb_pid"
  sleep 0.5
  kill -TERM "$vellux_pid"
  expect_end 12 143 "vellux: the text was saved in $scratch/vellux.save" "$text"
  kill -CONT "$xvfb_pid"
fi

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "display_gone_xvfb: all checks passed"
