# What the window tests share: a scratch directory, a virtual X server of their
# own, and the readings of the editor's window.
#
#   source xvfb_support.bash NAME VELLUX_BINARY SCRATCH_DIR [TOOL ...]
# sets vellux, scratch, here and DISPLAY; defines fail, note, pixels, running,
# shot, start_xvfb [SIZE] and start_editor; kills the editor, a window manager (wm_pid) and Xvfb at
# the end.

vellux=$(realpath "$2")
scratch=$3/$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
note() { echo "-- $*"; }

for tool in Xvfb xdotool xwd openbox python3 "${@:4}"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

xvfb_pid='' wm_pid='' vellux_pid=''
cleanup() {
  # A server a test stopped is woken first, or it would never end.
  [[ -n $xvfb_pid ]] && kill -CONT "$xvfb_pid" 2>/dev/null
  for pid in $vellux_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  return 0
}
trap cleanup EXIT

# Starts an X server of the test's own with a screen of SIZE (1600x1200
# unless given), ending the one before, and sets xvfb_pid and DISPLAY. Xvfb
# chooses a free display itself and writes its number.
start_xvfb() {
  local size=${1:-1600x1200}
  if [[ -n $xvfb_pid ]]; then kill -CONT "$xvfb_pid" 2>/dev/null; kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; fi
  rm -f "$scratch/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 300); do [[ -s $scratch/display ]] && break; sleep 0.1; done
  [[ -s $scratch/display ]] || { echo "FAIL: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
  export DISPLAY=:$(tr -d '[:space:]' <"$scratch/display")
  note "Xvfb on $DISPLAY, $size"
}
start_xvfb "${xvfb_size:-}"  # a test may choose the first screen's size

pixels() { python3 "$here/xwd_pixels.py" "$@"; }
running() {
  local state
  [[ -n $vellux_pid ]] && state=$(awk '{print $3}' "/proc/$vellux_pid/stat" 2>/dev/null) && [[ $state != Z ]]
}
shot() { xwd -silent -id "$wid" -out "$scratch/window.xwd"; }

# Starts the editor in its window, in the scratch directory, its output and
# log named after the case and the rest of the arguments its own; waits for
# the first picture: the menu bar at the top. Sets name, vellux_pid and wid.
# Now and then (a few starts in a hundred, on a fresh server more often) SDL
# finds no X display at all though the server runs; such a start is made once
# more, and said.
start_editor() {
  name=$1
  local attempt
  for attempt in 1 2; do
    (cd "$scratch" && VELLUX_DISPLAY=sdl VELLUX_LOG=$scratch/$name.log exec "$vellux" "${@:2}") \
      >"$scratch/$name.out" 2>&1 &
    vellux_pid=$!
    wid=''
    for _ in $(seq 600); do
      wid=$(xdotool search --pid "$vellux_pid" --name '^VELLUX$' 2>/dev/null | head -1)
      [[ -n $wid ]] && shot 2>/dev/null && [[ $(pixels "$scratch/window.xwd" pixel 4 4 2>/dev/null) == 0000aa ]] && return 0
      running || break
      sleep 0.1
    done
    running || wait "$vellux_pid"
    grep -q 'no display, only the video driver' "$scratch/$name.out" && ((attempt == 1)) || break
    note "$name: SDL found no X display on $DISPLAY; starting again"
  done
  fail "$name: no window with the menu bar appeared"
  cat "$scratch/$name.out"
  return 1
}
