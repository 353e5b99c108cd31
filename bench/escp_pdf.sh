#!/usr/bin/env bash
# The virtual printer on the byte stream the editor sends for a 10,000-line
# text with the default layout (60 lines a page, page numbers: 167 pages):
# vellux-escp2pdf to a PDF (goal: under 2 seconds), beside pdftotext reading
# the same PDF back and cp of the stream, in the same run.
#   bench/escp_pdf.sh [BUILD_DIR] [LINES]
set -euo pipefail
build=${1:-build}
lines=${2:-10000}
tool="$(cd "$build" && pwd)/vellux-escp2pdf"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# ESC @, ESC ~ 1, ESC O, ESC C 66, ESC l 0, ESC P, ESC x 0; then pages of two
# blank lines, 60 text lines, the page number after 38 blanks and FF.
awk -v lines="$lines" 'BEGIN {
  n = split("the quick brown fox jumps over lazy dogs while editors print every line", words, " ")
  srand(7)
  printf "\033@\033~\001\033O\033C%c\033l%c\033P\033x%c", 66, 0, 0
  page = 1
  for (done = 0; done < lines; ) {
    printf "\r\n\r\n"
    for (i = 0; i < 60; i++) {
      if (done < lines) {
        count = 4 + int(rand() * 10)
        line = words[1 + int(rand() * n)]
        for (j = 1; j < count; j++) line = line " " words[1 + int(rand() * n)]
        printf "%s\r\n", substr(line, 1, 78)
        done++
      } else {
        printf "\r\n"
      }
    }
    printf "%38s-%d-\014", "", page++
  }
  printf "\033@"
}' > job.prn

best() {
  local best_ms=999999999
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    (( ms < best_ms )) && best_ms=$ms
  done
  echo "$best_ms"
}

print_ms=$(best "$tool" job.prn job.pdf)
pages=$(pdfinfo job.pdf | awk '/^Pages:/ {print $2}')
read_ms=$(best pdftotext job.pdf job.txt)
cp_ms=$(best cp job.prn copy.prn)
(( print_ms > 0 )) || print_ms=1
echo "virtual printer: $lines lines, $(stat -c %s job.prn) bytes -> $pages pages, $(stat -c %s job.pdf) bytes of PDF"
printf '  vellux-escp2pdf  %6d ms  %6d pages/s   (goal: under 2000 ms)\n' "$print_ms" $(( pages * 1000 / print_ms ))
printf '  pdftotext        %6d ms   (reading the same PDF back)\n' "$read_ms"
printf '  cp               %6d ms   (the byte stream)\n' "$cp_ms"
(( print_ms < 2000 )) || echo "  SLOWER THAN THE GOAL"
