#!/usr/bin/env bash
# kill -9 at random moments while the editor replaces, backs up or appends to
# a large file: the target must afterwards be whole, old or new (for Append:
# the old file, or the old file followed by the new text), a backup whole,
# and no temporary file of the editor may be left in the directory.
#
#   kill_during_save.sh VELLUX_BINARY SCRATCH_DIR [KILLS_PER_MODE [MEGABYTES]]
#
# Each kill falls at a uniformly random moment of the save, measured once per
# mode from a save that is not interrupted.
set -uo pipefail

vellux=$(realpath "$1")
scratch=$(realpath -m "$2")/kill_during_save
kills=${3:-3}
megabytes=${4:-50}
rm -rf "$scratch"
mkdir -p "$scratch"
dir=$scratch/files

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Two texts of about the size asked for, lines of 70 characters.
lines=$((megabytes * 1024 * 1024 / 72))
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "old line %061d\r\n", i }' >"$scratch/old.txt"
awk -v n="$lines" 'BEGIN { for (i = 1; i <= n; i++) printf "new line %061d\r\n", i }' >"$scratch/new.txt"
cat "$scratch/old.txt" "$scratch/new.txt" >"$scratch/appended.txt"
printf 'an older backup\r\n' >"$scratch/old.bak"

answer() { case $1 in replace) echo r ;; backup) echo b ;; append) echo a ;; esac; }

# A fresh directory: the target (old text, mode 640), its older backup, and
# the new text that the editor loads from the command line.
prepare() {
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$scratch/old.txt" "$dir/target.txt"
  chmod 640 "$dir/target.txt"
  cp "$scratch/old.bak" "$dir/target.bak"
  cp "$scratch/new.txt" "$dir/new.txt"
  cat >"$scratch/script.txt" <<EOF
key space
key a
key ctrl+w
key tab
type $dir/target.txt
key enter
key $(answer "$1")
key esc
key n
EOF
}

# Starts the editor on new.txt; returns when it has chosen what to do with
# the existing file (the save begins), with the time in ns in `started`.
launch() {
  rm -f "$scratch/log"
  (cd "$scratch" && exec env VELLUX_DISPLAY=headless VELLUX_SCRIPT="$scratch/script.txt" VELLUX_LOG="$scratch/log" \
    VELLUX_MEMORY=4000000000 "$vellux" "$dir/new.txt" >"$scratch/out" 2>&1) &
  pid=$!
  while ! grep -q 'File already exists' "$scratch/log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.002
  done
  started=$(date +%s%N)
}

same() { cmp -s "$1" "$2"; }

check() {  # mode, what
  local mode=$1 what=$2 target=$dir/target.txt
  case $mode in
    replace | backup) same "$target" "$scratch/old.txt" || same "$target" "$scratch/new.txt" ||
      fail "$what: the target is neither the old file nor the new one ($(stat -c %s "$target") bytes)" ;;
    append) same "$target" "$scratch/old.txt" || same "$target" "$scratch/appended.txt" ||
      fail "$what: the target is neither the old file nor old + new ($(stat -c %s "$target") bytes)" ;;
  esac
  [[ $(stat -c %a "$target") == 640 ]] || fail "$what: the target's mode is $(stat -c %a "$target"), not 640"
  if [[ $mode == backup ]]; then
    same "$dir/target.bak" "$scratch/old.bak" || same "$dir/target.bak" "$scratch/old.txt" ||
      fail "$what: the backup is neither the older backup nor the old file"
  fi
  local names
  names=$(cd "$dir" && ls -A | tr '\n' ' ')
  [[ $names == "new.txt target.bak target.txt " ]] && return
  # A kill between the link of the finished file and its rename (a moment
  # that a busy disk can stretch) leaves it under its temporary name: the
  # next save into the directory must take it away.
  if [[ $names =~ ^\.target\.txt\.vellux-[A-Za-z0-9]{6}\ new\.txt\ target\.bak\ target\.txt\ $ ]]; then
    printf 'key space\ntype x\nkey ctrl+w\nkey tab\ntype %s\nkey enter\nkey esc\nkey n\n' "$dir/next.txt" >"$scratch/next.script"
    (cd "$scratch" && env VELLUX_DISPLAY=headless VELLUX_SCRIPT="$scratch/next.script" "$vellux" >/dev/null 2>&1)
    rm -f "$dir/next.txt"
    names=$(cd "$dir" && ls -A | tr '\n' ' ')
    swept=$((swept + 1))
  fi
  [[ $names == "new.txt target.bak target.txt " ]] || fail "$what: the directory holds $names"
}
swept=0

for mode in replace backup append; do
  # An uninterrupted save: how long it takes, and that it is right.
  prepare $mode
  launch
  wait "$pid"
  rc=$?
  duration=$(($(date +%s%N) - started))
  [[ $rc == 0 ]] || { fail "$mode: the uninterrupted run ended with $rc"; cat "$scratch/out"; continue; }
  check $mode "$mode without a kill"
  case $mode in
    append) same "$dir/target.txt" "$scratch/appended.txt" || fail "$mode: the append is not old + new" ;;
    *) same "$dir/target.txt" "$scratch/new.txt" || fail "$mode: the save did not write the new text" ;;
  esac
  copy_start=$(date +%s%N)
  cp "$scratch/new.txt" "$dir/copy.txt" && sync "$dir/copy.txt"
  copy=$(($(date +%s%N) - copy_start))
  rm -f "$dir/copy.txt"
  echo "-- $mode: the save takes $((duration / 1000000)) ms (cp and sync of the new text: $((copy / 1000000)) ms)"

  old_kept=0 new_made=0  # the old file still there, or the new one in its place
  for ((k = 1; k <= kills; k++)); do
    prepare $mode
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (duration + 1)))
    launch
    sleep "$(awk -v ns="$delay" 'BEGIN { printf "%.6f", ns / 1e9 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    check $mode "$mode, killed after $((delay / 1000000)) ms"
    if same "$dir/target.txt" "$scratch/old.txt"; then old_kept=$((old_kept + 1)); else new_made=$((new_made + 1)); fi
  done
  echo "-- $mode: $kills kills, the old file kept $old_kept times, the new one in place $new_made times"
done

rm -rf "$dir"
((swept)) && echo "-- $swept temporary files left by a kill just before their rename went at the next save"
if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "kill_during_save: all checks passed"
