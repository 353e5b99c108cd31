#!/usr/bin/env bash
# The command shell and a utility in the SDL window, for real on a virtual X
# server: the shell on the 80 x 25 text screen typed into with xdotool and
# left with exit, a utility's text over the picture, the editor's screen and
# text back after each; the close button while the shell runs ends the shell,
# then the editor.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" shell_xvfb "$1" "$2"
openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# The colour at a VGA pixel (the picture is doubled at 1280 x 960).
colour_at() { shot && pixels "$scratch/window.xwd" pixel $(($1 * 2)) $(($2 * 2)); }

# Waits until the VGA pixel (x, y) shows the colour, up to 10 s.
wait_colour() {
  local what=$1 x=$2 y=$3 colour=$4
  for _ in $(seq 100); do
    [[ $(colour_at "$x" "$y" 2>/dev/null) == "$colour" ]] && return 0
    running || break
    sleep 0.1
  done
  fail "$what: pixel ($x, $y) is $(colour_at "$x" "$y" 2>/dev/null), not $colour"
  return 1
}

blue=0000aa black=000000 grey=aaaaaa

start() {
  name=$1
  (cd "$scratch" && SHELL=/bin/sh VELLUX_DISPLAY=sdl VELLUX_LOG=$scratch/$name.log exec "$vellux") \
    >"$scratch/$name.out" 2>&1 &
  vellux_pid=$!
  wid=''
  for _ in $(seq 100); do
    wid=$(xdotool search --pid "$vellux_pid" --name '^VELLUX' 2>/dev/null | head -1)
    [[ -n $wid ]] && [[ $(colour_at 225 4 2>/dev/null) == "$blue" ]] && break
    running || break
    sleep 0.1
  done
  [[ -n $wid ]] || { fail "$name: no window"; return 1; }
  xdotool windowfocus --sync "$wid"
  sleep 0.3
  xdotool key space  # the about box
  sleep 0.3
  xdotool type --delay 15 "kept"
  xdotool key Return
  xdotool type --delay 15 "text"
  sleep 0.3
}

ended() {
  for _ in $(seq 50); do running || break; sleep 0.1; done
  if running; then
    fail "$name: still running"
    kill "$vellux_pid"
  fi
  wait "$vellux_pid"
  local rc=$?
  vellux_pid=''
  [[ $rc == 0 ]] || fail "$name: exit code $rc"
}

if start shell; then
  xdotool key alt+d
  # The text screen: black where the menu bar was.
  wait_colour "the shell's screen" 225 4 $black
  xdotool type --delay 15 'echo made-$((6*7)) >marker'
  xdotool key Return
  for _ in $(seq 50); do [[ -s $scratch/marker ]] && break; sleep 0.1; done
  [[ $(cat "$scratch/marker" 2>/dev/null) == made-42 ]] || fail "shell: the typed command did not run"
  # Row 25 scrolled up by the prompts: the "Type exit" line is grey text on black.
  shot
  [[ $(pixels "$scratch/window.xwd" scaled 0 0 2) -ge 2 ]] || fail "shell: nothing shown on the text screen"
  xdotool type --delay 15 "exit"
  xdotool key Return
  wait_colour "the editor back after the shell" 225 4 $blue
  grep -q '"event":"exec","path":"/bin/sh","tail":"-i"' "$scratch/shell.log" || fail "shell: no exec of /bin/sh in the log"

  xdotool key F1 Right Right Right Right m
  sleep 0.5
  xdotool type --delay 15 "window folder"
  xdotool key Return
  sleep 0.5
  # The utility's words (white on black) over the picture from row 3: the
  # blank in "Make Folder".
  wait_colour "the utility's text" 35 40 $black
  xdotool key x
  wait_colour "the editor back after the utility" 20 40 555555
  [[ -d "$scratch/window folder" ]] || fail "utility: no folder made"

  xdotool key Escape n
  ended
  note "shell: ended"
fi

# The close button while the shell runs: the shell ends, then the editor
# asks its quit question, as the close button always does.
if start close; then
  xdotool key alt+d
  wait_colour "the shell's screen" 225 4 $black
  xdotool key alt+F4
  wait_colour "the editor back after the close" 225 4 $blue
  xdotool key n
  ended
  grep -q '"event":"alert","icon":1,"text":"VELLUX v4.0||Data in memory!' "$scratch/close.log" ||
    fail "close: no quit question after the shell"
  note "close: ended"
fi

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "shell_xvfb: all checks passed"
