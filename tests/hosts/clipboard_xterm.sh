#!/usr/bin/env bash
# The terminal host's selections in a real X terminal: VELLUX in an xterm
# that allows OSC 52 (allowWindowOps) on a virtual X server. Copy Buffer
# sets both X selections, PRIMARY and CLIPBOARD; the middle button types
# the PRIMARY one in. Read and set with xclip.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" clipboard_xterm "$1" "$2" xterm xclip

# Waits up to 5 s until the selection holds exactly the bytes of a printf format.
expect_selection() {
  local selection=$1 want=$2
  for _ in $(seq 50); do
    timeout 3 xclip -o -selection "$selection" >"$scratch/$selection" 2>/dev/null
    cmp -s "$scratch/$selection" <(printf "$want") && return 0
    sleep 0.1
  done
  fail "the $selection selection holds $(od -c "$scratch/$selection" | head -3)"
}

(cd "$scratch" && exec xterm -geometry 100x35 -xrm 'XTerm*allowWindowOps: true' \
  -e env VELLUX_DISPLAY=terminal VELLUX_LOG="$scratch/xterm.log" "$vellux") >"$scratch/xterm.out" 2>&1 &
vellux_pid=$!
wid=''
for _ in $(seq 200); do
  wid=$(xdotool search --pid "$vellux_pid" 2>/dev/null | head -1)
  [[ -n $wid ]] && grep -q '"event":"typematic"' "$scratch/xterm.log" 2>/dev/null && break
  sleep 0.1
done
[[ -n $wid ]] || { fail "no xterm window"; exit 1; }
sleep 1  # the about box drawn and the terminal's modes set
xdotool windowfocus --sync "$wid"
xdotool key F12  # the about box
sleep 0.3

# Different texts in the two: the middle button takes the PRIMARY one.
printf 'from primary \xc3\xa9' | xclip -selection primary
printf 'from the clipboard' | xclip -selection clipboard
xdotool mousemove --window "$wid" 200 200 click 2
sleep 0.5
xdotool type --delay 15 "!"
sleep 0.3
# Copy Buffer of that line (F2, F3, F4, No): both selections hold it.
xdotool key F2 F3 F4
sleep 0.3
xdotool key n
expect_selection clipboard 'from primary \xc3\xa9!\n'
expect_selection primary 'from primary \xc3\xa9!\n'

xdotool key Escape
sleep 0.3
xdotool key n
for _ in $(seq 50); do running || break; sleep 0.1; done
running && { fail "the editor is still running"; kill "$vellux_pid"; }
wait "$vellux_pid"
vellux_pid=''
tail -1 "$scratch/xterm.log" | grep -qx '{"event":"exit","code":0}' || fail "the log does not end with the exit line"

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "clipboard_xterm: all checks passed"
