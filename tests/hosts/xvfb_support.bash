# What the window tests share: a scratch directory, a virtual X server of their
# own, and the readings of the editor's window.
#
#   source xvfb_support.bash NAME VELLUX_BINARY SCRATCH_DIR [TOOL ...]
# sets vellux, scratch, here and DISPLAY; defines fail, note, pixels, running
# and shot; kills the editor, a window manager (wm_pid) and Xvfb at the end.

vellux=$2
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
  for pid in $vellux_pid $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  return 0
}
trap cleanup EXIT

# Xvfb chooses a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 300); do [[ -s $scratch/display ]] && break; sleep 0.1; done
[[ -s $scratch/display ]] || { echo "FAIL: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$scratch/display")
note "Xvfb on $DISPLAY"

pixels() { python3 "$here/xwd_pixels.py" "$@"; }
running() { [[ -n $vellux_pid ]] && [[ -e /proc/$vellux_pid ]] && [[ $(awk '{print $3}' /proc/$vellux_pid/stat) != Z ]]; }
shot() { xwd -silent -id "$wid" -out "$scratch/window.xwd"; }
