#!/usr/bin/env bash
# The recovery file.
#  1. kill -9 at a random moment (6 to 12 s) of typing in the terminal host
#     (tmux, real time, ten words a second), 100 trials (TRIALS=N), ten at a
#     time: the copy found by the next start must hold every word typed more
#     than 5 s before the kill (goal: 100 of 100).
#  2. A 100 MB text typed into for 120 s of the headless virtual clock: the
#     copies written, against one write of its bytes every 30 s (goal: at
#     most that), and the run's time beside the same run with no state
#     directory (no copies): what the copies cost the typing.
#  3. A paste of 5,000 lines typed into the terminal host in tmux, with the
#     copies and without them: the journal must not slow the typing.
#   bench/recovery.sh [BUILD_DIR]
set -uo pipefail
build=${1:-build}
vellux="$(cd "$build" && pwd)/vellux"
command -v tmux >/dev/null || { echo "recovery: tmux is missing"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-recovery.XXXXXX")
socket="$work/tmux.socket"
t() { tmux -S "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null || true; sleep 0.2; rm -rf "$work" 2>/dev/null || true' EXIT
trials=${TRIALS:-100}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The words of the newest recovery file in STATE, one a line.
recovered_words() {
  local file
  file=$(ls -t "$1"/vellux/*.recovery 2>/dev/null | head -1)
  [[ -n $file ]] || return 0
  grep -ao 'w[0-9]\{4\}' "$file"
}

trial() {  # N
  local n=$1 dir=$work/trial$1
  mkdir -p "$dir/state"
  t new-session -d -s "s$n" -x 100 -y 40 "cd '$dir' && exec env XDG_STATE_HOME='$dir/state' VELLUX_DISPLAY=terminal '$vellux'"
  sleep 1.5
  t send-keys -t "s$n" Space
  sleep 0.5
  local pid stop=$((RANDOM % 6000 + 6000)) start word=0 sent
  pid=$(t list-panes -t "s$n" -F '#{pane_pid}')
  start=$(now_ms)
  : >"$dir/sent"
  while (($(now_ms) - start < stop)); do
    word=$((word + 1))
    t send-keys -t "s$n" -l "$(printf 'w%04d ' "$word")"
    echo "$word $(now_ms)" >>"$dir/sent"
    sleep 0.1
  done
  local killed
  kill -9 "$pid"
  killed=$(now_ms)
  # Every word sent 5 s or more before the kill must be in the copy.
  local needed have
  needed=$(awk -v k="$killed" '$2 <= k - 5000 { n = $1 } END { print n + 0 }' "$dir/sent")
  have=$(recovered_words "$dir/state" | awk 'BEGIN { n = 0 } { if ($0 == sprintf("w%04d", n + 1)) n++ } END { print n }')
  if ((have >= needed)); then echo "ok $n $needed $have $word"; else echo "lost $n $needed $have $word"; fi >"$dir/result"
  t kill-session -t "s$n" 2>/dev/null
}

t new-session -d -s keep "sleep 100000"
for ((first = 1; first <= trials; first += 10)); do
  for ((n = first; n < first + 10 && n <= trials; n++)); do trial "$n" & done
  wait
done
kept=$(cat "$work"/trial*/result | grep -c '^ok')
echo "recovery: after kill -9 during typing, every word older than 5 s recovered in $kept of $trials trials (goal: $trials of $trials)"
cat "$work"/trial*/result | awk '{ lag = $5 - $4; if (lag > worst) worst = lag; sum += lag } END { printf "recovery: words typed after the last copy: %.1f on average, %d at most (ten a second)\n", sum / NR, worst }'
grep -h '^lost' "$work"/trial*/result | head -5

# 2. The 100 MB text.
awk 'BEGIN { for (i = 1; i <= 1456000; i++) printf "line %064d\r\n", i }' >"$work/big.txt"
{
  printf 'key space\nkey a\nkey ins\n'
  for ((i = 0; i < 243; i++)); do printf 'type x\nwait 9\n'; done
  printf 'key esc\nkey n\n'
} >"$work/big.script"
run_big() {  # STATE_HOME
  local start end
  start=$(date +%s%N)
  (cd "$work" && env VELLUX_DISPLAY=headless VELLUX_SCRIPT="$work/big.script" VELLUX_LOG="$work/big.log" \
    VELLUX_MEMORY=4000000000 XDG_STATE_HOME="$1" "$vellux" big.txt >/dev/null 2>&1)
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
mkdir -p "$work/bigstate"
with_ms=$(run_big "$work/bigstate")
copies=$(grep -c '"event":"recovery"' "$work/big.log")
copy_bytes=$(grep '"event":"recovery"' "$work/big.log" | head -1 | sed 's/.*"bytes":\([0-9]*\).*/\1/')
touch "$work/nostate"
without_ms=$(run_big "$work/nostate/below-a-file")
echo "recovery: 100 MB text, 120 s of typing: $copies copies of ${copy_bytes:-0} bytes (goal: at most 4, one every 30 s)"
echo "recovery: that run takes $with_ms ms with the copies, $without_ms ms without (scripted runs write each copy before the next key; the window and the terminal write them in the background)"
# 3. Typing with and without the copies.
awk 'BEGIN { for (i = 1; i <= 5000; i++) printf "line %5d of the pasted text, typed in at full speed %4d\n", i, i % 997 }' >"$work/paste.txt"
t load-buffer -b paste "$work/paste.txt"
paste_time() {  # STATE_HOME
  t new-session -d -s p -x 80 -y 30 "cd '$work' && exec env XDG_STATE_HOME='$1' VELLUX_DISPLAY=terminal '$vellux'"
  local end=$((SECONDS + 30))
  until t capture-pane -p -t p | grep -qF "Line:"; do ((SECONDS < end)) || break; sleep 0.05; done
  t send-keys -t p Space
  sleep 0.5
  local start
  start=$(date +%s%N)
  t paste-buffer -b paste -t p
  end=$((SECONDS + 600))
  until t capture-pane -p -t p | grep -qF "Line: 5001"; do ((SECONDS < end)) || break; sleep 0.02; done
  echo $((($(date +%s%N) - start) / 1000000))
  t kill-session -t p
}
mkdir -p "$work/pastestate"
paste_with=$(paste_time "$work/pastestate")
paste_without=$(paste_time "$work/nostate/below-a-file")
echo "recovery: a paste of 5,000 lines in the terminal: $paste_with ms with the copies, $paste_without ms without"
((kept == trials)) && ((copies <= 4))
