#!/usr/bin/env bash
# Where a print job to the virtual printer went, said for real: the SDL
# window on a virtual X server, a session bus of the test's own
# (dbus-daemon) and a small notification service on it. The PDF's path
# stands before the window's title for a few seconds and comes as a desktop
# notification; without the service, or without any session bus, the title
# still says it and the editor is not held up.
#   $1  the vellux binary     $2  a scratch directory
set -uo pipefail

source "$(dirname "$0")/xvfb_support.bash" print_notice_xvfb "$1" "$2" dbus-daemon gdbus /usr/bin/python3
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
  { echo "FAIL: python3-gi is missing (scripts/install-deps.sh installs it)"; exit 1; }

bus_pid='' service_pid=''
stop_bus() {
  for pid in $service_pid $bus_pid; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  service_pid='' bus_pid=''
}
trap 'stop_bus; cleanup' EXIT

# A session bus with no services to start: only what the test runs on it.
cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --print-address=3 3>"$scratch/bus.address" 2>"$scratch/bus.log" &
bus_pid=$!
for _ in $(seq 100); do [[ -s $scratch/bus.address ]] && break; sleep 0.1; done
[[ -s $scratch/bus.address ]] || { fail "dbus-daemon did not start: $(cat "$scratch/bus.log")"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$scratch/bus.address")

DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS /usr/bin/python3 "$here/notification_service.py" \
  "$scratch/calls.json" "$scratch/service.ready" 2>"$scratch/service.log" &
service_pid=$!
for _ in $(seq 100); do [[ -e $scratch/service.ready ]] && break; sleep 0.1; done
[[ -e $scratch/service.ready ]] || { fail "the notification service did not start: $(cat "$scratch/service.log")"; exit 1; }

# The printouts go to a home folder whose name needs quoting.
home="$scratch/ann's \"home\""
mkdir -p "$home"

# Waits up to 10 s for the window's title; fails with what it is.
wait_title() {
  local what=$1 want=$2 title=''
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$wid" 2>/dev/null)
    [[ $title == "$want" ]] && return 0
    sleep 0.1
  done
  fail "$what: the title is '$title', not '$want'"
}

# Two lines typed and printed (Ctrl+P) to ~/vellux-print-N.pdf.
print_text() {
  xdotool windowfocus --sync "$wid"
  xdotool key space  # the about box
  xdotool type --delay 15 "printed"
  xdotool key Return
  xdotool type --delay 15 "text"
  sleep 0.3
  xdotool key ctrl+p
}

stop_editor() {
  xdotool key Escape n
  for _ in $(seq 50); do running || break; sleep 0.1; done
  running && { fail "$name: still running"; kill "$vellux_pid"; }
  wait "$vellux_pid"
  vellux_pid=''
}

# 1. With the service: the title, the notification, the title back.
if HOME=$home start_editor notified; then
  print_text
  pdf="$home/vellux-print-1.pdf"
  wait_title "after the print" "Printed to $pdf - VELLUX v4.0"
  [[ -s $pdf ]] || fail "no PDF at $pdf"
  for _ in $(seq 50); do [[ -s $scratch/calls.json ]] && break; sleep 0.1; done
  /usr/bin/python3 - "$scratch/calls.json" "$pdf" <<'PY' || fail "notified: the service got $(cat "$scratch/calls.json" 2>&1)"
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert len(calls) == 1, calls
c = calls[0]
assert c["app_name"] == "VELLUX" and c["summary"] == "Printed to " + sys.argv[2], c
assert c["replaces_id"] == 0 and c["actions"] == [] and c["hints"] == {}, c
PY
  # A few seconds later the title is the editor's own again.
  sleep 4
  wait_title "five seconds later" "VELLUX v4.0"
  stop_editor
  note "notified: ended"
fi

# 2. The bus without the service: the title says it all the same, and the
# editor takes keys at once.
kill "$service_pid" && wait "$service_pid" 2>/dev/null
service_pid=''
if HOME=$home start_editor no_service; then
  print_text
  wait_title "without a service" "Printed to $home/vellux-print-2.pdf - VELLUX v4.0"
  stop_editor
  note "no service: ended"
fi

# 3. No session bus at all: nothing is started for the notification (gdbus
# would start a bus of its own).
stop_bus
mkdir -p "$scratch/runtime"
if DBUS_SESSION_BUS_ADDRESS='' XDG_RUNTIME_DIR=$scratch/runtime HOME=$home start_editor no_bus; then
  print_text
  wait_title "without a bus" "Printed to $home/vellux-print-3.pdf - VELLUX v4.0"
  children=$(pgrep -P "$vellux_pid")
  [[ -z $children ]] || fail "no bus: the editor started $(ps -o args= -p $children)"
  stop_editor
  note "no bus: ended"
fi

if ((failures)); then
  echo "$failures failures; the files are in $scratch"
  exit 1
fi
echo "print_notice_xvfb: all checks passed"
