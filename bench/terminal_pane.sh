#!/usr/bin/env bash
# VELLUX beside nano and vim (no settings) in the same 80 x 30 tmux pane, on
# the same 60-line text: the time to the first screen, the wake-ups and the
# CPU time of 10 s idle (/proc/PID/status, /proc/PID/schedstat), and the
# bytes sent to the terminal for a typed character, Right, Down and a Down
# that scrolls. Prints each figure beside the others, and beside its goal
# where there is one (the first screen and the bytes: at most nano's; idle: at
# most 10 wake-ups and 0.5 ms of CPU); fails on none while goals are missed.
#   bench/terminal_pane.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
vellux="$(cd "$build" && pwd)/vellux"
command -v tmux >/dev/null || { echo "terminal_pane: tmux is missing"; exit 1; }
nano=$(command -v nano || true)
vim=$(command -v vim.nox || command -v vim || true)
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-pane.XXXXXX")
socket="$work/tmux.socket"
t() { tmux -S "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true; sleep 0.2; rm -rf "$work" 2>/dev/null || true' EXIT

for ((i = 1; i <= 60; i++)); do printf 'line %2d of the text, long enough to be a real line\r\n' "$i"; done >"$work/text.txt"
# Each chunk the pane receives, with the time it came (ns).
cat >"$work/stamp.py" <<'PY'
import os, sys, time
with open(sys.argv[1], "a") as log:
    while True:
        data = os.read(0, 65536)
        if not data:
            break
        log.write(f"{time.time_ns()} {len(data)}\n")
        log.flush()
PY
t new-session -d -s b -x 80 -y 30 "sleep 1000"
t set -g remain-on-exit on
pane() { t capture-pane -p -t b; }
wait_for() {  # TEXT
  local end=$((SECONDS + 30))
  until pane | grep -qF -- "$1"; do
    ((SECONDS < end)) || { echo "terminal_pane: never saw '$1'" >&2; pane >&2; return 1; }
    sleep 0.05
  done
}

# Bytes the pane receives for KEY, once the program has settled.
bytes_for() {  # KEY
  sleep 0.5
  : >"$work/out"
  t pipe-pane -t b "cat >>'$work/out'"
  sleep 0.2
  t send-keys -t b "$1"
  sleep 0.5
  t pipe-pane -t b
  wc -c <"$work/out"
}

# Runs COMMAND in the pane; prints "first-screen-ms wakeups cpu-ms char right down scroll".
measure() {  # NAME READY COMMAND
  : >"$work/chunks"
  printf '#!/bin/sh\ncd "%s" || exit 1\nexport TERM=tmux-256color HOME="%s"\nsleep 0.3\ndate +%%s%%N >t0\nexec %s\n' \
    "$work" "$work" "$3" >"$work/run.sh"
  t respawn-pane -k -t b "sh '$work/run.sh'"
  t pipe-pane -t b "python3 '$work/stamp.py' '$work/chunks'"
  wait_for "$2" || return 1
  sleep 1
  t pipe-pane -t b
  # The first screen: the last chunk of the first burst (chunks less than 100 ms apart).
  local first
  first=$(awk -v t0="$(cat "$work/t0")" '$1 >= t0 { if (last && $1 - last > 100000000) exit; last = $1 } END { printf "%.1f", (last - t0) / 1e6 }' "$work/chunks")
  if [[ $1 == VELLUX ]]; then  # the about box at start
    t send-keys -t b F12
    local k
    for ((k = 0; k < 50; k++)); do pane | grep -qF "a TEXT EDITOR" || break; sleep 0.1; done
    for ((k = 0; k < 20; k++)); do
      pane | grep -qF "Printables only?" && { t send-keys -t b a; break; }
      sleep 0.1
    done
  fi
  local pid w0 c0 w1 c1
  pid=$(t display -p -t b '#{pane_pid}')
  sleep 2
  w0=$(awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 } END { print v + n }' "/proc/$pid/status")
  c0=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  sleep 10
  w1=$(awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 } END { print v + n }' "/proc/$pid/status")
  c1=$(cut -d' ' -f1 "/proc/$pid/schedstat")
  local char right down scroll
  char=$(bytes_for x)
  right=$(bytes_for Right)
  down=$(bytes_for Down)
  for ((i = 0; i < 40; i++)); do t send-keys -t b Down; done
  sleep 1
  scroll=$(bytes_for Down)
  echo "$first $((w1 - w0)) $(printf '%.2f' "$(echo "($c1 - $c0) / 1000000" | bc -l)") $char $right $down $scroll"
}

v=(- - - - - - -)
read -r -a v <<<"$(measure VELLUX "Line:" "env VELLUX_DISPLAY=terminal '$vellux' text.txt")"
n=(- - - - - - -)
m=(- - - - - - -)
[[ -n $nano ]] && read -r -a n <<<"$(measure nano "line  1" "'$nano' --ignorercfiles text.txt")"
[[ -n $vim ]] && read -r -a m <<<"$(measure vim "line  1" "'$vim' -u NONE -N -n -i NONE -c startinsert text.txt")"
[[ -n $nano ]] || echo "terminal_pane: nano is missing (scripts/install-deps.sh --bench)"
names=("time to the first screen, ms" "wake-ups in 10 s idle" "CPU in 10 s idle, ms" "bytes for a typed character"
  "bytes for Right" "bytes for Down" "bytes for a scrolling Down")
for i in 0 1 2 3 4 5 6; do
  case $i in
    1) goal="at most 10" ;;
    2) goal="at most 0.5" ;;
    *) goal="at most nano's ${n[$i]}" ;;
  esac
  [[ $i == 0 || $i -ge 3 ]] && [[ ${n[$i]} == - ]] && goal="at most nano's"
  met=""
  [[ ${v[$i]} != - && ${goal##* } != "nano's" ]] &&
    met=$(awk -v a="${v[$i]}" -v b="${goal##* }" 'BEGIN { print (a <= b) ? "met" : "missed" }')
  printf "terminal pane 80 x 30, %s: VELLUX %s, nano %s, vim %s; goal %s%s\n" "${names[$i]}" "${v[$i]}" "${n[$i]}" "${m[$i]}" \
    "$goal" "${met:+ ($met)}"
done
