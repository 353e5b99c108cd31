#!/usr/bin/env bash
# The window's first size, for real on virtual X servers of several sizes:
# the largest whole scale whose picture fits the desktop (2x, 1280 x 960, on
# a 1600 x 1000 screen), the window manager's frame counted once it is known
# and the window centred with it on the screen.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

xvfb_size=1600x1000
source "$(dirname "$0")/xvfb_support.bash" window_scale_xvfb "$1" "$2" xwininfo xprop

# The window's size and, with the frame (left, right, top, bottom), its
# place on a screen of W x H: all of it on the screen, centred to a pixel.
expect_window() {  # what, screen w, h, window w, h, frame (l r t b) or nothing
  local what=$1 sw=$2 sh=$3 w=$4 h=$5
  local l=${6:-0} r=${7:-0} t=${8:-0} b=${9:-0}
  local info x y gw gh
  info=$(xwininfo -id "$wid")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  gw=$(awk '/Width:/ {print $2}' <<<"$info")
  gh=$(awk '/Height:/ {print $2}' <<<"$info")
  [[ "$gw x $gh" == "$w x $h" ]] || { fail "$what: the window is $gw x $gh, not $w x $h"; return; }
  ((x - l >= 0 && y - t >= 0 && x + w + r <= sw && y + h + b <= sh)) ||
    fail "$what: the window with its frame ($l $r $t $b) at ($((x - l)), $((y - t))) leaves the $sw x $sh screen"
  (((sw - (x - l) - (x + w + r)) ** 2 <= 1 && (sh - (y - t) - (y + h + b)) ** 2 <= 1)) ||
    fail "$what: the window with its frame at ($((x - l)), $((y - t))) is not centred"
}

# The frame the window manager gave the window: left right top bottom.
frame_of() { xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ','; }

start_wm() {
  openbox >"$scratch/openbox.log" 2>&1 &
  wm_pid=$!
  sleep 1
}
stop_wm() { kill "$wm_pid" && wait "$wm_pid" 2>/dev/null; wm_pid=''; }

# Waits until the window has the size (the frame is known a moment after
# the window is shown, and the size follows it).
settle() {
  for _ in $(seq 30); do
    [[ $(xdotool getwindowgeometry "$wid" | awk '/Geometry/ {print $2}') == "$1" ]] && break
    sleep 0.1
  done
  sleep 0.3
}

stop_editor() { kill "$vellux_pid" && wait "$vellux_pid" 2>/dev/null; vellux_pid=''; }

# 1600 x 1000 without a window manager: 2x, in the middle of the screen.
if start_editor bare_1600x1000; then
  settle 1280x960
  expect_window "1600 x 1000" 1600 1000 1280 960
  stop_editor
fi

# The same screen with a window manager: still 2x, the title bar and all on
# the screen.
start_wm
if start_editor framed_1600x1000; then
  settle 1280x960
  frame=$(frame_of)
  [[ -n $frame ]] || fail "framed: the window manager gave no frame"
  expect_window "1600 x 1000 in a frame" 1600 1000 1280 960 $frame
  stop_editor
fi
stop_wm

# 1280 x 1024: a doubled picture fills it, its frame does not fit: 1x.
start_xvfb 1280x1024
start_wm
if start_editor framed_1280x1024; then
  settle 640x480
  expect_window "1280 x 1024 in a frame" 1280 1024 640 480 $(frame_of)
  stop_editor
fi
stop_wm

# A large desktop: 3x.
start_xvfb 2560x1600
if start_editor bare_2560x1600; then
  settle 1920x1440
  expect_window "2560 x 1600" 2560 1600 1920 1440
  stop_editor
fi

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "window_scale_xvfb: all checks passed"
