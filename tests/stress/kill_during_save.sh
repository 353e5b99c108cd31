#!/usr/bin/env bash
# kill -9 at random moments while the editor replaces, backs up or appends to
# a large file: the target must afterwards be whole, old or new (for Append:
# the old file, or the old file followed by the new text), a backup whole,
# and no temporary file of the editor may be left in the directory.
#
#   kill_during_save.sh VELLUX_BINARY SCRATCH_DIR [KILLS_PER_MODE [MEGABYTES]]
#
# Each of the variants (VARIANTS, all four unless set) runs every mode:
#   plain      the file as it comes;
#   named      no unnamed files (NO_UNNAMED_FILES names the preloaded library
#              that makes O_TMPFILE fail; the variant is left out without it);
#   linked     the target has a second hard link: it is written over in
#              place, after a copy in the state directory; where a kill cut
#              the write, the next start must tell of the copy, which must be
#              the whole old file;
#   setid      the target has mode 6750 and the editor runs as its owner
#              (user 65534 when the run is root's), so that writing would
#              clear the set-id bits.
#
# Each kill falls at a uniformly random moment of the save, measured once per
# mode from a save that is not interrupted.
set -uo pipefail

vellux=$(realpath "$1")
scratch=$(realpath -m "$2")/kill_during_save
kills=${3:-3}
megabytes=${4:-50}
variants=${VARIANTS:-plain named linked setid}
[[ -n ${NO_UNNAMED_FILES:-} ]] && NO_UNNAMED_FILES=$(realpath -m "$NO_UNNAMED_FILES")
[[ -n ${KILL_AT_OPEN_LIBRARY:-} ]] && KILL_AT_OPEN_LIBRARY=$(realpath -m "$KILL_AT_OPEN_LIBRARY")
as_nobody=0
[[ $(id -u) == 0 ]] && as_nobody=1
# Where user 65534 cannot reach the program or the scratch folder (a checkout
# below a 0700 home), both go to a private folder under the system's
# temporary one, removed at the end.
reach=$scratch
while [[ ! -e $reach ]]; do reach=$(dirname "$reach"); done
if ((as_nobody)) && [[ " $variants " == *" setid "* ]] &&
   ! setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$vellux" -a -x "$reach"; then
  private=$(mktemp -d "${TMPDIR:-/tmp}/vellux-kill_during_save-XXXXXX")
  echo "-- user 65534 cannot reach $reach or $vellux: the run is in $private"
  trap 'rm -rf "$private"' EXIT
  chmod 755 "$private"
  cp "$vellux" "$private/vellux"
  vellux=$private/vellux
  scratch=$private/kill_during_save
fi
rm -rf "$scratch"
mkdir -p "$scratch"
dir=$scratch/files
state=$scratch/state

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
  rm -rf "$dir" "$state"
  mkdir -p "$dir" "$state"
  cp "$scratch/old.txt" "$dir/target.txt"
  chmod 640 "$dir/target.txt"
  cp "$scratch/old.bak" "$dir/target.txt.bak"
  cp "$scratch/new.txt" "$dir/new.txt"
  case $variant in
    linked) ln "$dir/target.txt" "$dir/other.txt" ;;
    setid)
      if ((as_nobody)); then chown 65534:65534 "$scratch" "$dir" "$state" "$dir"/*; fi
      chmod 6750 "$dir/target.txt" ;;
  esac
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
  local preload=() user=()
  [[ $variant == named ]] && preload=(LD_PRELOAD="$NO_UNNAMED_FILES" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0")
  [[ -n ${kill_at:-} ]] && preload=(LD_PRELOAD="$KILL_AT_OPEN_LIBRARY" KILL_AT_OPEN="$kill_at" ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0")
  [[ $variant == setid ]] && ((as_nobody)) && user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  (cd "$scratch" && exec "${user[@]}" env VELLUX_DISPLAY=headless VELLUX_SCRIPT="$scratch/script.txt" VELLUX_LOG="$scratch/log" \
    XDG_STATE_HOME="$state" VELLUX_MEMORY=4000000000 "${preload[@]}" "$vellux" "$dir/new.txt" >"$scratch/out" 2>&1) &
  pid=$!
  while ! grep -q 'File already exists' "$scratch/log" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.002
  done
  started=$(date +%s%N)
}

same() { cmp -s "$1" "$2"; }

# A save written over its file and cut by the kill: the next start must tell
# of the copy of the old file, and that copy must be whole.
# The next start of the editor, which looks for cut saves; its log in next.log.
next_start() {
  rm -f "$scratch/next.log"  # the log is appended to
  printf 'key space\nkey enter\nkey esc\nkey n\n' >"$scratch/next.script"
  (cd "$scratch" && env VELLUX_DISPLAY=headless VELLUX_SCRIPT="$scratch/next.script" VELLUX_LOG="$scratch/next.log" \
    XDG_STATE_HOME="$state" "$vellux" >/dev/null 2>&1)
}

cut_told() {
  local note
  note=$(od -c "$(ls "$state"/vellux/copy-*.target | head -1)" | head -2 | tr -s ' ')
  next_start
  if ! grep -q "A save of 'target.txt' was cut" "$scratch/next.log"; then
    echo "   (the next start said nothing; the note held: $note)"
    return 1
  fi
  local kept
  kept=$(ls "$state"/vellux/target.txt.before-save-* 2>/dev/null | head -1)
  if [[ -z $kept ]] || ! same "$kept" "$scratch/old.txt"; then
    echo "   (the copy told of, '$kept', is not the whole old file: $(stat -c %s "$kept" 2>/dev/null) of $(stat -c %s "$scratch/old.txt") bytes)"
    return 1
  fi
  rm -f "$kept"
  cut=$((cut + 1))
}

check() {  # mode, what
  local mode=$1 what=$2 target=$dir/target.txt whole=1
  case $mode in
    replace | backup) same "$target" "$scratch/old.txt" || same "$target" "$scratch/new.txt" || whole=0 ;;
    append) same "$target" "$scratch/old.txt" || same "$target" "$scratch/appended.txt" || whole=0 ;;
  esac
  # A note of a save over the file (cut while writing it, or while copying
  # the backup after it) must be told of at the next start.
  if ls "$state"/vellux/copy-*.target >/dev/null 2>&1; then
    cut_told || fail "$what: the next start did not tell of the whole old file"
  elif ((!whole)); then
    fail "$what: the target is neither the old file nor the new one ($(stat -c %s "$target") bytes)"
  fi
  local bits=640
  [[ $variant == setid ]] && bits=6750
  [[ $(stat -c %a "$target") == "$bits" ]] || fail "$what: the target's mode is $(stat -c %a "$target"), not $bits"
  if [[ $variant == linked ]]; then
    [[ $(stat -c %i "$target") == $(stat -c %i "$dir/other.txt") ]] || fail "$what: the other name is another file now"
  fi
  if [[ $mode == backup ]]; then
    same "$dir/target.txt.bak" "$scratch/old.bak" || same "$dir/target.txt.bak" "$scratch/old.txt" ||
      fail "$what: the backup is neither the older backup nor the old file"
  fi
  local names expected="new.txt "
  [[ $variant == linked ]] && expected+="other.txt "
  expected+="target.txt target.txt.bak "
  names=$(cd "$dir" && ls -A | tr '\n' ' ')
  # A kill between the link of the finished file and its rename (a moment
  # that a busy disk can stretch), or while a named temporary file was
  # written, leaves it under its temporary name: the next save into the
  # directory must take it away.
  if [[ $names != "$expected" ]] && [[ $names =~ ^(\.target\.txt(\.bak)?\.vellux-[A-Za-z0-9]{6}\ )+(.*)$ ]] &&
    [[ ${BASH_REMATCH[3]} == "$expected" ]]; then
    printf 'key space\ntype x\nkey ctrl+w\nkey tab\ntype %s\nkey enter\nkey esc\nkey n\n' "$dir/next.txt" >"$scratch/next.script"
    (cd "$scratch" && env VELLUX_DISPLAY=headless VELLUX_SCRIPT="$scratch/next.script" XDG_STATE_HOME="$state" \
      "$vellux" >/dev/null 2>&1)
    rm -f "$dir/next.txt"
    names=$(cd "$dir" && ls -A | tr '\n' ' ')
    swept=$((swept + 1))
  fi
  [[ $names == "$expected" ]] || fail "$what: the directory holds $names"
}
swept=0 cut=0

for variant in $variants; do
if [[ $variant == named && ! -f ${NO_UNNAMED_FILES:-} ]]; then
  echo "-- named: left out (NO_UNNAMED_FILES names no library)"
  continue
fi
for mode in replace backup append; do
  # An uninterrupted save: how long it takes, and that it is right.
  prepare $mode
  launch
  wait "$pid"
  rc=$?
  duration=$(($(date +%s%N) - started))
  [[ $rc == 0 ]] || { fail "$variant $mode: the uninterrupted run ended with $rc"; cat "$scratch/out"; continue; }
  check $mode "$variant $mode without a kill"
  case $mode in
    append) same "$dir/target.txt" "$scratch/appended.txt" || fail "$variant $mode: the append is not old + new" ;;
    *) same "$dir/target.txt" "$scratch/new.txt" || fail "$variant $mode: the save did not write the new text" ;;
  esac
  copy_start=$(date +%s%N)
  cp "$scratch/new.txt" "$dir/copy.txt" && sync "$dir/copy.txt"
  copy=$(($(date +%s%N) - copy_start))
  rm -f "$dir/copy.txt"
  echo "-- $variant $mode: the save takes $((duration / 1000000)) ms (cp and sync of the new text: $((copy / 1000000)) ms)"

  # A save over the file cut at exact steps: just as its copy's note was
  # begun (the file not yet touched: nothing to tell, nothing left), and just
  # as the file was opened to be written (the note whole: told).
  if [[ $variant == linked && -f ${KILL_AT_OPEN_LIBRARY:-} ]]; then
    for moment in .target.new w:/files/target.txt; do
      prepare $mode
      kill_at=$moment
      launch
      wait "$pid" 2>/dev/null
      kill_at=
      what="$variant $mode, killed at $moment"
      same "$dir/target.txt" "$scratch/old.txt" || fail "$what: the file was touched"
      if [[ $moment == .target.new ]]; then
        ls "$state"/vellux/copy-*.target.new >/dev/null 2>&1 || fail "$what: the kill came elsewhere"
        ls "$state"/vellux/copy-*.target >/dev/null 2>&1 && fail "$what: a note was left whole"
        next_start
        grep -q "was cut" "$scratch/next.log" && fail "$what: the next start told of a cut save"
      else
        ls "$state"/vellux/copy-*.target >/dev/null 2>&1 || fail "$what: the kill came elsewhere"
      fi
      check $mode "$what"
      leftover=$(ls "$state"/vellux/ 2>/dev/null | grep '^copy-' | tr '\n' ' ')
      [[ -z $leftover ]] || fail "$what: the next start left $leftover"
    done
    kill_at=
  fi

  old_kept=0 new_made=0  # the old file still there, or the new one in its place
  for ((k = 1; k <= kills; k++)); do
    prepare $mode
    delay=$((RANDOM * 32768 + RANDOM))
    delay=$((delay % (duration + 1)))
    launch
    sleep "$(awk -v ns="$delay" 'BEGIN { printf "%.6f", ns / 1e9 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    check $mode "$variant $mode, killed after $((delay / 1000000)) ms"
    if same "$dir/target.txt" "$scratch/old.txt"; then old_kept=$((old_kept + 1)); else new_made=$((new_made + 1)); fi
  done
  echo "-- $variant $mode: $kills kills, the old file kept $old_kept times, the new one (or a told copy) $new_made times"
done
done

rm -rf "$dir"
((swept)) && echo "-- $swept temporary files left by a kill went at the next save"
((cut)) && echo "-- $cut saves written over their file were cut: the next start told of the whole old file"
if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "kill_during_save: all checks passed"
