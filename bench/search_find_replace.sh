#!/usr/bin/env bash
# Find and Replace All over a 100 MB text of CR LF lines of words, beside
# grep on the same cached file: a Find of a string the text does not hold
# (the whole text scanned) against `LC_ALL=C grep -c -F`, the same without
# case against `grep -c -i -F`, and Replace All of a word with 100,000
# occurrences by one a character longer against as many successful Find steps.
#   bench/search_find_replace.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
megabytes=${2:-100}
timing="$(cd "$build" && pwd)/search_timing"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-search.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

absent="lazy editors saved"
word="vellum"
occurrences=100000
# Lines of up to 78 characters of words; every 20th line, up to the count,
# ends in the word (at most 77 characters, so its replacement still fits).
awk -v target=$((megabytes * 1000 * 1000)) -v word="$word" -v count=$occurrences 'BEGIN {
  n = split("the quick brown fox jumps over lazy dogs while editors save every line", words, " ")
  srand(4)
  size = 0
  placed = 0
  while (size < target || placed < count) {
    lines++
    k = 4 + int(rand() * 10)
    line = words[1 + int(rand() * n)]
    for (i = 1; i < k; i++) line = line " " words[1 + int(rand() * n)]
    line = substr(line, 1, 78)
    if (lines % 20 == 0 && placed < count) {
      line = substr(line, 1, 70) " " word
      placed++
    }
    printf "%s\r\n", line
    size += length(line) + 2
  }
}' > big.txt
bytes=$(stat -c %s big.txt)

# The best of five runs, in milliseconds.
best() {
  local best_ms=999999999
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null || true
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    (( ms < best_ms )) && best_ms=$ms
  done
  echo "$best_ms"
}

cat big.txt > /dev/null  # into the cache
grep_ms=$(best env LC_ALL=C grep -c -F "$absent" big.txt)
grep_i_ms=$(best env LC_ALL=C grep -c -i -F "$absent" big.txt)
figures=$("$timing" big.txt "$absent" "$word" "$occurrences")
figure() { awk -v k="$1" '$1 == k { print $2 }' <<< "$figures"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }
find_ms=$(figure find_case_ms)
find_i_ms=$(figure find_nocase_ms)
steps_ms=$(figure find_steps_ms)
replace_ms=$(figure replace_all_ms)
drawn_us=$(figure drawn_step_us)
echo
echo "Find and Replace All over $bytes bytes in $(figure lines) lines (ms; grep best of 5, Find best of 3):"
printf '  %-50s %8d\n' "grep -c -F \"$absent\"" "$grep_ms"
printf '  %-50s %8.1f   %s x grep (goal 3)\n' "vellux: Find, with case, not found" "$find_ms" "$(ratio "$find_ms" "$grep_ms")"
printf '  %-50s %8d\n' "grep -c -i -F \"$absent\"" "$grep_i_ms"
printf '  %-50s %8.1f   %s x grep -i (goal 4)\n' "vellux: Find, without case, not found" "$find_i_ms" \
  "$(ratio "$find_i_ms" "$grep_i_ms")"
printf '  %-50s %8.1f\n' "vellux: $occurrences Find steps for \"$word\"" "$steps_ms"
printf '  %-50s %8.1f   %s x the Find steps (goal 10), goal 2000 ms\n' \
  "vellux: Replace All by \"${word}s\" (whole command)" "$replace_ms" "$(ratio "$replace_ms" "$steps_ms")"
printf '  %-50s %8.1f us\n' "one Find step drawn in full (no frame skipped)" "$drawn_us"
