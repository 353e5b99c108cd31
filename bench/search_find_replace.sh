#!/usr/bin/env bash
# Find and Replace All over texts of 1, 10 and 100 MB (and 1 GB with BIG=1)
# of CR LF lines of words, each loaded as the editor loads it, beside grep on
# the same cached file: a Find of a string the text does not hold (the whole
# text scanned) against `LC_ALL=C grep -c -F` and one memmem pass over the
# same bytes, the same without case against `grep -c -i -F`, and Replace All
# of a word with one occurrence in every 20 lines (100,000 at 100 MB) by one
# a character longer against the Find scan of the whole text.
# Exits with 1 when a goal is missed.
#   bench/search_find_replace.sh [BUILD_DIR] [MEGABYTES...]
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
if (( ${#sizes[@]} == 0 )); then
  sizes=(1 10 100)
  [[ "${BIG:-0}" == 1 ]] && sizes+=(1000)
fi
timing="$(cd "$build" && pwd)/search_timing"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-search.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

absent="lazy editors saved"
word="vellum"
missed=0

# The best of five runs, in milliseconds (fractions kept).
best() {
  local best_ns=999999999999
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null || true
    end=$(date +%s%N)
    (( end - start < best_ns )) && best_ns=$(( end - start ))
  done
  awk -v ns="$best_ns" 'BEGIN { printf "%.2f", ns / 1e6 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# A figure beside its reference, its ratio and goal; a missed goal counted.
row() {  # label value reference_label reference goal
  local r
  r=$(ratio "$2" "$4")
  local verdict=ok
  awk -v r="$r" -v g="$5" 'BEGIN { exit !(r <= g) }' || { verdict=MISSED; missed=$((missed + 1)); }
  printf '  %-44s %9.2f ms  %-22s %9.2f ms  %5s x (goal %s)  %s\n' "$1" "$2" "$3" "$4" "$r" "$5" "$verdict"
}

for megabytes in "${sizes[@]}"; do
  occurrences=$(( megabytes * 1000 ))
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
  cat big.txt > /dev/null  # into the cache
  grep_ms=$(best env LC_ALL=C grep -c -F "$absent" big.txt)
  grep_i_ms=$(best env LC_ALL=C grep -c -i -F "$absent" big.txt)
  figures=$("$timing" big.txt "$absent" "$word" "$occurrences")
  figure() { awk -v k="$1" '$1 == k { print $2 }' <<< "$figures"; }
  echo
  echo "Find and Replace All over $bytes bytes in $(figure lines) lines (grep best of 5, the rest best of 3):"
  row "Find, with case, not found" "$(figure find_case_ms)" "LC_ALL=C grep -c -F" "$grep_ms" 1.0
  row "Find, with case, not found" "$(figure find_case_ms)" "one memmem pass" "$(figure memmem_ms)" 2.0
  row "Find, without case, not found" "$(figure find_nocase_ms)" "grep -c -i -F" "$grep_i_ms" 1.0
  row "Replace All, $occurrences by \"${word}s\"" "$(figure replace_all_ms)" "the Find scan" "$(figure find_case_ms)" 2.0
  printf '  %-44s %9.2f ms\n' "$occurrences Find steps for \"$word\"" "$(figure find_steps_ms)"
  printf '  %-44s %9.1f us\n' "one Find step drawn in full (no frame skipped)" "$(figure drawn_step_us)"
  rm -f big.txt
done
(( missed == 0 )) || { echo "search_find_replace: $missed goal(s) missed"; exit 1; }
