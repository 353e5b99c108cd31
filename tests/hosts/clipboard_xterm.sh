#!/usr/bin/env bash
# The terminal host's selections in a real X terminal: VELLUX in an xterm
# that allows OSC 52 (allowWindowOps) on a virtual X server. Copy Buffer
# sets both X selections, PRIMARY and CLIPBOARD; the middle button types
# the PRIMARY one in. Read and set with xclip.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" clipboard_xterm "$1" "$2" xterm xclip

# Waits up to 10 s until the selection holds exactly the bytes of a printf format.
expect_selection() {
  local selection=$1 want=$2
  for _ in $(seq 100); do
    timeout 3 xclip -o -selection "$selection" >"$scratch/$selection" 2>/dev/null
    cmp -s "$scratch/$selection" <(printf "$want") && return 0
    sleep 0.1
  done
  fail "the $selection selection holds $(od -c "$scratch/$selection" | head -3)"
}

# What the pane shows, read from a dump of the window: "COLUMN,ROW COLOUR",
# the editor's cursor cell (or "none") and the colour in the middle of the
# screen, where the about box and the alerts stand. The cursor is xterm's own,
# a magenta block on its cell.
pane_state() { shot 2>/dev/null && pixels "$scratch/window.xwd" cells 40 12 2>/dev/null; }

# Waits up to 20 s until the pane's state matches a pattern; fails with what
# it shows. Each step waits for what the one before did, so that no key or
# click reaches the editor before it is ready for it, however slow the machine.
expect_pane() {
  local what=$1 want=$2 state=''
  for _ in $(seq 100); do
    state=$(pane_state)
    # shellcheck disable=SC2053
    [[ $state == $want ]] && return 0
    sleep 0.2
  done
  pixels "$scratch/window.xwd" png "$scratch/$what.png" 2>/dev/null
  fail "$what: the pane shows '$state', not '$want' (see $what.png)"
  return 1
}

# The window mapped, the terminal in the editor's modes (its title comes
# after them), the about box drawn. Now and then (on a busy machine, a fresh
# server) xterm finds no display though the server runs; it is started once
# more, and said.
wid=''
for attempt in 1 2; do
  (cd "$scratch" && exec xterm -geometry 100x35 -xrm 'XTerm*allowWindowOps: true' -xrm 'XTerm*cursorColor: #ff00ff' \
    -e env VELLUX_DISPLAY=terminal VELLUX_LOG="$scratch/xterm.log" "$vellux") >"$scratch/xterm.out" 2>&1 &
  vellux_pid=$!
  for _ in $(seq 300); do
    wid=$(xdotool search --pid "$vellux_pid" 2>/dev/null | head -1)
    [[ -n $wid ]] && xwininfo -id "$wid" 2>/dev/null | grep -q 'IsViewable' &&
      [[ $(xdotool getwindowname "$wid" 2>/dev/null) == 'VELLUX v4.0' ]] && break
    wid=''
    running || break
    sleep 0.1
  done
  [[ -n $wid ]] && break
  running || wait "$vellux_pid"
  grep -q "Can't open display" "$scratch/xterm.out" && ((attempt == 1)) || break
  note "xterm found no display on $DISPLAY; starting it again"
done
[[ -n $wid ]] || { fail "no xterm window with the editor's title"; cat "$scratch/xterm.out"; exit 1; }
expect_pane about 'none 5555ff' || exit 1
for _ in $(seq 50); do
  xdotool windowfocus --sync "$wid" 2>/dev/null
  [[ $(xdotool getwindowfocus 2>/dev/null) == "$wid" ]] && break
  sleep 0.1
done
xdotool key F12  # the about box
expect_pane "the about box closed" '0,2 555555' || exit 1

# Different texts in the two: the middle button takes the PRIMARY one.
printf 'from primary \xc3\xa9' | xclip -selection primary
printf 'from the clipboard' | xclip -selection clipboard
expect_selection primary 'from primary \xc3\xa9'
expect_selection clipboard 'from the clipboard'
xdotool mousemove --window "$wid" 200 200 click 2
expect_pane "the middle button" '14,2 555555' || exit 1
xdotool type --delay 15 "!"
expect_pane "the key after the paste" '15,2 555555' || exit 1
# Copy Buffer of that line (F2, F3, F4, No): both selections hold it.
xdotool key F2 F3 F4
expect_pane "Copy Buffer's question" '* aa0000' || exit 1
xdotool key n
expect_selection clipboard 'from primary \xc3\xa9!\n'
expect_selection primary 'from primary \xc3\xa9!\n'
expect_pane "the question answered" '15,2 555555' || exit 1

xdotool key Escape
expect_pane "the question before the end" '* aa0000' || exit 1
xdotool key n
for _ in $(seq 100); do running || break; sleep 0.1; done
running && { fail "the editor is still running"; kill "$vellux_pid"; }
wait "$vellux_pid"
vellux_pid=''
tail -1 "$scratch/xterm.log" | grep -qx '{"event":"exit","code":0}' || fail "the log does not end with the exit line"

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "clipboard_xterm: all checks passed"
