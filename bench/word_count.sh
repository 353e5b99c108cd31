#!/usr/bin/env bash
# The word count of the Status panel over a 100 MB text of CR LF lines, side
# by side with `LC_ALL=C wc -w` of the same cached file (best of five each).
# The words are separated by single and double blanks only, so both counts
# agree. Fails when the count takes more than 3 times as long as wc -w.
#   bench/word_count.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
megabytes=${2:-100}
word_count="$(cd "$build" && pwd)/word_count"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-words.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Lines of up to 78 characters of words, some with leading, trailing and
# double blanks, like a typed text.
awk -v target=$((megabytes * 1000 * 1000)) 'BEGIN {
  n = split("the quick brown fox jumps over lazy dogs, while 42 editors save every line.", words, " ")
  srand(7)
  size = 0
  while (size < target) {
    count = 1 + int(rand() * 12)
    line = (rand() < 0.1 ? "  " : "") words[1 + int(rand() * n)]
    for (i = 1; i < count; i++) line = line (rand() < 0.1 ? "  " : " ") words[1 + int(rand() * n)]
    line = substr(line, 1, 76) (rand() < 0.1 ? " " : "")
    if (rand() < 0.05) line = ""
    printf "%s\r\n", line
    size += length(line) + 2
  }
}' > text.txt
bytes=$(stat -c %s text.txt)
cat text.txt > /dev/null  # into the cache

best_wc_ms=999999999
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  wc_words=$(LC_ALL=C wc -w < text.txt)
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  (( ms < best_wc_ms )) && best_wc_ms=$ms
done

read -r words count_ms < <("$word_count" text.txt)

ratio=$(awk -v a="$count_ms" -v b="$best_wc_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo
echo "Counting the words of $bytes bytes (best of 5, ms):"
printf '  %-26s %8d   %d words\n' "LC_ALL=C wc -w" "$best_wc_ms" "$wc_words"
printf '  %-26s %8.1f   %d words   %s x wc -w (limit 3)\n' "vellux: count_words" "$count_ms" "$words" "$ratio"
if [[ $words != "$wc_words" ]]; then
  echo "word_count.sh: the counts differ" >&2
  exit 1
fi
if awk -v r="$ratio" 'BEGIN { exit !(r > 3) }'; then
  echo "word_count.sh: count_words takes more than 3 times as long as wc -w" >&2
  exit 1
fi
