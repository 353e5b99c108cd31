#!/usr/bin/env bash
# The SDL window, started for real on a virtual X server and driven with
# xdotool: its picture (scale, nearest-neighbour pixels, centring after a
# resize, full screen), an idle editor that uses no CPU, and the ways out: Esc,
# Ctrl+Q, Alt + keypad 5 4 (character 54, the Quit item) and the window's close
# button, each ending with exit code 0 and the exit line in the log; typed text
# saved through the file selector, also when typed faster than the editor takes it.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" sdl_xvfb "$1" "$2" xclip

# The colours of the editor's screen at start.
blue=0000aa dark_grey=555555 black=000000

# Sends the keys (an xdotool command line) until the editor has ended: the
# first key may go to the about box shown at start. Then checks exit code 0
# and the log's exit line.
finish_with() {
  for _ in 1 2 3; do
    running || break
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool "$@"
    for _ in $(seq 100); do running || break; sleep 0.1; done
  done
  if running; then
    fail "$name: still running after xdotool $*"
    kill "$vellux_pid"
  fi
  wait "$vellux_pid"
  rc=$?
  vellux_pid=''
  [[ $rc == 0 ]] || fail "$name: exit code $rc, not 0"
  tail -1 "$scratch/$name.log" | grep -qx '{"event":"exit","code":0}' || fail "$name: the log does not end with the exit line"
  [[ -s $scratch/$name.out ]] && { echo "$name printed:"; cat "$scratch/$name.out"; }
  note "$name: ended"
}

expect_pixels() {  # what, then x y colour triples
  local what=$1
  shift
  local points=() colours=()
  while (($#)); do points+=("$1" "$2"); colours+=("$3"); shift 3; done
  local got
  got=($(pixels "$scratch/window.xwd" pixel "${points[@]}")) || { fail "$what: cannot read the window"; return; }
  for i in "${!colours[@]}"; do
    [[ ${got[$i]} == "${colours[$i]}" ]] ||
      fail "$what: pixel (${points[$((2 * i))]}, ${points[$((2 * i + 1))]}) is ${got[$i]}, not ${colours[$i]}"
  done
}

expect_picture() {  # what, width, height, picture x, y, scale
  local what=$1 w=$2 h=$3 x=$4 y=$5 s=$6
  shot
  local size
  size=$(pixels "$scratch/window.xwd" size)
  [[ $size == "$w $h" ]] || { fail "$what: the window is $size, not $w $h"; return; }
  # The bar at VGA (450, 2), the text window at (20, 460) and (620, 300).
  expect_pixels "$what" $((x + 450 * s)) $((y + 2 * s)) $blue \
    $((x + 20 * s)) $((y + 460 * s)) $dark_grey $((x + 620 * s)) $((y + 300 * s)) $dark_grey
  if ((x > 0)); then expect_pixels "$what (left margin)" $((x - 1)) $((h / 2)) $black 0 $((h / 2)) $black; fi
  if ((y > 0)); then expect_pixels "$what (top margin)" $((w / 2)) $((y - 1)) $black; fi
  local colours
  colours=$(pixels "$scratch/window.xwd" scaled "$x" "$y" "$s") || { fail "$what: not scaled by $s at ($x, $y)"; return; }
  ((colours >= 4)) || fail "$what: only $colours colours in the picture"
}

resize() {
  xdotool windowsize "$wid" "$1" "$2"
  for _ in $(seq 50); do
    [[ $(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}') == "$1x$2" ]] && break
    sleep 0.1
  done
  sleep 0.3  # the editor's next read shows the picture anew
}

# ---- Without a window manager: the picture, idling, resizing.

if start_editor picture; then
  # The desktop has room for the doubled picture.
  expect_picture "at start" 1280 960 0 0 2

  # An idle editor sleeps in its reads: under half a second of CPU in three.
  ticks_per_second=$(getconf CLK_TCK)
  cpu() { awk '{print $14 + $15}' "/proc/$vellux_pid/stat"; }
  before=$(cpu)
  sleep 3
  used=$(($(cpu) - before))
  ((used * 2 < ticks_per_second)) || fail "idle: $used of $((3 * ticks_per_second)) CPU ticks used in 3 s"

  xdotool windowmove "$wid" 0 0
  resize 1500 1100
  expect_picture "resized to 1500 x 1100" 1500 1100 110 70 2
  resize 700 500
  expect_picture "resized to 700 x 500" 700 500 30 10 1
  resize 1280 960
  expect_picture "back to 1280 x 960" 1280 960 0 0 2
  finish_with key Escape
fi

if start_editor ctrl_q; then finish_with key ctrl+q; fi

# Write (Ctrl+W) to FILE in the scratch folder, typed into the selector's
# field; waits for the file and for "Completed" to go.
save_as() {
  xdotool key ctrl+w
  sleep 0.5
  xdotool key Tab
  xdotool type --delay 15 "$scratch/$1"
  xdotool key Return
  for _ in $(seq 300); do [[ -s $scratch/$1 ]] && break; sleep 0.1; done
  sleep 1.5  # "Completed" stays a second
}

# Typed text reaches the editor and is saved through the file selector.
if start_editor typing; then
  xdotool windowfocus --sync "$wid"
  xdotool key space  # the about box
  xdotool type --delay 15 "Hello window"
  xdotool key Return
  xdotool type --delay 15 "second line"
  save_as typed.txt
  if ! cmp -s "$scratch/typed.txt" <(printf 'Hello window\r\nsecond line\r\n'); then
    fail "typing: the saved file holds $(od -c "$scratch/typed.txt" 2>&1 | head -3)"
  fi
  finish_with key Escape n  # the quit question: No save
fi

# Keys faster than the editor takes them (xdotool's 2 ms between keys, the
# lines wrapping as they fill): every character arrives, in its order.
if start_editor fast_typing; then
  xdotool windowfocus --sync "$wid"
  xdotool key space  # the about box
  words=$(seq -f 'w%03g' 1 120 | tr '\n' ' ')
  xdotool type --delay 2 "$words"
  sleep 1
  save_as fast.txt
  got=$(tr -s ' \r\n' '\n\n\n' <"$scratch/fast.txt" 2>/dev/null | grep -v '^$' | tr '\n' ' ')
  [[ $got == "$words" ]] || fail "fast typing: the saved text holds $(wc -w <<<"$got") of 120 words: ${got:0:200}"
  finish_with key Escape n
fi

# The desktop's selections typed in: the middle button the PRIMARY one,
# Ctrl+Shift+V the CLIPBOARD; the title names the file once it is saved.
# Copy Buffer sets both.
if start_editor clipboard; then
  [[ $(xdotool getwindowname "$wid") == "VELLUX v4.0" ]] || fail "clipboard: the title at start is '$(xdotool getwindowname "$wid")'"
  xdotool windowfocus --sync "$wid"
  xdotool key space  # the about box
  printf 'primary \xc3\xbc\nline two' | xclip -selection primary
  printf 'clipboard \xc3\xa9 ' | xclip -selection clipboard
  xdotool mousemove --window "$wid" 300 300 click 2
  sleep 0.5
  xdotool key ctrl+shift+v
  sleep 0.5
  save_as clip.txt
  if ! cmp -s "$scratch/clip.txt" <(printf 'primary \x81\r\nline twoclipboard \x82 \r\n'); then
    fail "clipboard: the saved file holds $(od -c "$scratch/clip.txt" 2>&1 | head -4)"
  fi
  [[ $(xdotool getwindowname "$wid") == "VELLUX v4.0 - clip.txt (DOS, CP437)" ]] || fail "clipboard: the title after the save is '$(xdotool getwindowname "$wid")'"
  # Copy Buffer of the last line (F2, F3, F4, No) puts it in both selections.
  xdotool key F2 F3 F4
  sleep 0.5
  xdotool key n
  for selection in clipboard primary; do
    for _ in $(seq 100); do
      timeout 5 xclip -o -selection $selection >"$scratch/copied" 2>/dev/null
      cmp -s "$scratch/copied" <(printf 'line twoclipboard \xc3\xa9 \n') && break
      sleep 0.1
    done
    cmp -s "$scratch/copied" <(printf 'line twoclipboard \xc3\xa9 \n') ||
      fail "clipboard: Copy Buffer left $(od -c "$scratch/copied" | head -3) in the $selection selection"
  done
  finish_with key Escape n
fi

# Alt held, keypad 5 (KP_Begin) and 4 (KP_Left) whatever Num Lock is, Alt let go.
if start_editor alt_numpad; then finish_with keydown Alt_L key KP_Begin key KP_Left keyup Alt_L; fi

# ---- With a window manager: full screen and the close button.

openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

if start_editor full_screen; then
  expect_picture "in a window frame" 1280 960 0 0 2
  xdotool windowfocus --sync "$wid"
  xdotool key alt+Return
  for _ in $(seq 50); do
    [[ $(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}') == 1600x1200 ]] && break
    sleep 0.1
  done
  sleep 0.3
  expect_picture "full screen" 1600 1200 160 120 2
  xdotool key alt+Return
  for _ in $(seq 50); do
    [[ $(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}') == 1280x960 ]] && break
    sleep 0.1
  done
  sleep 0.3
  expect_picture "full screen left" 1280 960 0 0 2
  # Openbox closes the window on Alt+F4 as its close button does: the editor reads Esc.
  finish_with key alt+F4
fi

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "sdl_xvfb: all checks passed"
