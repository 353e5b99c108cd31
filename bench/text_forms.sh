#!/usr/bin/env bash
# The files of this platform, 100 MB each, on cached files:
#  - the whole program loading the same lines with LF and with CR LF line
#    ends, each beside `wc -l` of its file (goal: the LF ratio within the
#    CR LF one);
#  - UTF-8 text of accented words taken for what it is and decoded into code
#    page 437 in memory, beside `iconv -f UTF-8 -t CP437` of the same file
#    (goal: at least 1 GB/s), and the whole program loading it.
#   bench/text_forms.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
megabytes=${2:-100}
vellux="$(cd "$build" && pwd)/vellux"
runner="$(cd "$build" && pwd)/run_child"
decoder="$(cd "$build" && pwd)/decode_timing"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Lines of up to 78 characters of words; WORDS is the word list.
lines_of() {
  awk -v target=$((megabytes * 1000 * 1000)) -v list="$1" 'BEGIN {
    n = split(list, words, " ")
    srand(4)
    size = 0
    while (size < target) {
      count = 4 + int(rand() * 10)
      line = words[1 + int(rand() * n)]
      for (i = 1; i < count; i++) {
        word = words[1 + int(rand() * n)]
        if (length(line) + 1 + length(word) > 78) break  # whole words: no character cut
        line = line " " word
      }
      print line
      size += length(line) + 1
    }
  }'
}
LC_ALL=C lines_of "the quick brown fox jumps over lazy dogs while editors save every line" > lf.txt
sed 's/$/\r/' lf.txt > crlf.txt
# French and German words: about one character in eight is accented.
LC_ALL=C lines_of "élève café déjà vu où ça être naïve garçon über schön grüßen für Ärger the and de la le et" > utf8.txt
bytes=$(stat -c %s lf.txt)
utf8_bytes=$(stat -c %s utf8.txt)

printf 'key space\nkey a\nkey ctrl+q\nkey n\n' > load.txt
export VELLUX_DISPLAY=headless VELLUX_MEMORY=2147483647

best() {  # the best of five runs, in milliseconds
  local best_ms=999999999 ms kib
  for _ in 1 2 3 4 5; do
    read -r ms kib < <("$runner" "$@")
    (( ms < best_ms )) && best_ms=$ms
  done
  echo "$best_ms"
}

cat lf.txt crlf.txt utf8.txt > /dev/null  # into the cache
wc_lf=$(best wc -l lf.txt)
wc_crlf=$(best wc -l crlf.txt)
load_lf=$(best env VELLUX_SCRIPT=load.txt "$vellux" lf.txt)
load_crlf=$(best env VELLUX_SCRIPT=load.txt "$vellux" crlf.txt)
iconv_ms=$(best iconv -f UTF-8 -t CP437 utf8.txt)
read -r scan_ms decode_ms _ < <("$decoder" utf8.txt)
load_utf8=$(best env VELLUX_SCRIPT=load.txt "$vellux" utf8.txt)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
rate() { awk -v bytes="$1" -v ms="$2" 'BEGIN { printf "%.2f GB/s", (ms > 0 ? bytes / ms / 1e6 : 0) }'; }
echo
echo "Loading $bytes bytes of lines with each line end (best of 5, ms):"
printf '  %-40s %6d\n' "wc -l, LF file" "$wc_lf"
printf '  %-40s %6d   %s x wc -l\n' "vellux: start, load, quit (LF)" "$load_lf" "$(ratio "$load_lf" "$wc_lf")"
printf '  %-40s %6d\n' "wc -l, CR LF file" "$wc_crlf"
printf '  %-40s %6d   %s x wc -l (goal for LF: within this)\n' "vellux: start, load, quit (CR LF)" "$load_crlf" \
  "$(ratio "$load_crlf" "$wc_crlf")"
echo "UTF-8 text of accented words, $utf8_bytes bytes (best of 5, ms):"
printf '  %-40s %6d   %s\n' "iconv -f UTF-8 -t CP437" "$iconv_ms" "$(rate "$utf8_bytes" "$iconv_ms")"
printf '  %-40s %6.1f   %s\n' "vellux: taken for UTF-8 (scan)" "$scan_ms" "$(rate "$utf8_bytes" "$scan_ms")"
printf '  %-40s %6.1f   %s (goal: 1 GB/s)\n' "vellux: decoded into code page 437" "$decode_ms" \
  "$(rate "$utf8_bytes" "$decode_ms")"
printf '  %-40s %6d   %s x iconv\n' "vellux: start, load, quit (UTF-8)" "$load_utf8" "$(ratio "$load_utf8" "$iconv_ms")"
