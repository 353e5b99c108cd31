#!/usr/bin/env bash
# Whole-program load and save of a 100 MB file of CR LF lines, side by side
# with `wc -l` (reading) and `cp` (writing) on the same cached file. The
# editor runs headless: start with the file, answer All, Write it under a new
# name, quit without a question about the text.
#   bench/files_load_save.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
megabytes=${2:-100}
vellux="$(cd "$build" && pwd)/vellux"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Lines of up to 78 characters of words, like a long text.
awk -v target=$((megabytes * 1000 * 1000)) 'BEGIN {
  n = split("the quick brown fox jumps over lazy dogs while editors save every line", words, " ")
  srand(4)
  size = 0
  while (size < target) {
    count = 4 + int(rand() * 10)
    line = words[1 + int(rand() * n)]
    for (i = 1; i < count; i++) line = line " " words[1 + int(rand() * n)]
    line = substr(line, 1, 78)
    printf "%s\r\n", line
    size += length(line) + 2
  }
}' > big.txt
bytes=$(stat -c %s big.txt)
lines=$(wc -l < big.txt)

printf 'key space\nkey a\nkey ctrl+q\nkey n\n' > load.txt
printf 'key space\nkey a\nkey ctrl+w\nkey tab\ntype out.txt\nkey enter\nkey ctrl+q\nkey n\n' > save.txt
export VELLUX_DISPLAY=headless VELLUX_MEMORY=2147483647

# The best of five runs, in milliseconds.
best() {
  local best_ms=999999999
  for _ in 1 2 3 4 5; do
    rm -f out.txt copy.txt
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    (( ms < best_ms )) && best_ms=$ms
  done
  echo "$best_ms"
}

cat big.txt > /dev/null  # into the cache
wc_ms=$(best wc -l big.txt)
# What the machine takes to hand out and clear as much fresh memory as the
# text needs: a load can never be faster than this.
fresh_ms=$(best dd if=/dev/zero of=/dev/null bs=${megabytes}M count=1 status=none)
cp_ms=$(best cp big.txt copy.txt)
cp_sync_ms=$(best sh -c 'cp big.txt copy.txt && sync copy.txt')
load_ms=$(best env VELLUX_SCRIPT=load.txt "$vellux" big.txt)
both_ms=$(best env VELLUX_SCRIPT=save.txt "$vellux" big.txt)
save_ms=$(( both_ms - load_ms ))

rm -f out.txt
env VELLUX_SCRIPT=save.txt "$vellux" big.txt > /dev/null
if cmp -s big.txt out.txt; then same="yes"; else same="NO"; fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
echo
echo "Loading and saving $bytes bytes in $lines CR LF lines (best of 5, ms):"
printf '  %-34s %6d\n' "wc -l" "$wc_ms"
printf '  %-34s %6d   %s x wc -l\n' "fresh memory for the text (dd)" "$fresh_ms" "$(ratio "$fresh_ms" "$wc_ms")"
printf '  %-34s %6d   %s x wc -l, %s x fresh memory\n' "vellux: start, load, quit" "$load_ms" \
  "$(ratio "$load_ms" "$wc_ms")" "$(ratio "$load_ms" "$fresh_ms")"
printf '  %-34s %6d\n' "cp" "$cp_ms"
printf '  %-34s %6d\n' "cp, then sync of the copy" "$cp_sync_ms"
printf '  %-34s %6d   %s x cp, %s x cp + sync\n' "vellux: save (flushed to disk)" "$save_ms" \
  "$(ratio "$save_ms" "$cp_ms")" "$(ratio "$save_ms" "$cp_sync_ms")"
echo "  the saved file is the same as the loaded one: $same"
