#!/usr/bin/env bash
# Whole-program printing of a 1,000,000-line text to a raw file target, side
# by side with `cp` of a file of the same size. The editor runs headless: a
# start with the file, answering All, then quit (the load alone), and the same
# with Ctrl+P between (Text mode off: no question); the print is the
# difference. Goal: within 3 times of cp.
#   bench/print_raw.sh [BUILD_DIR] [LINES]
set -euo pipefail
build=${1:-build}
lines=${2:-1000000}
vellux="$(cd "$build" && pwd)/vellux"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-print-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

awk -v n="$lines" 'BEGIN {
  for (i = 1; i <= n; i++)
    printf "Line %d of a long text, printed page by page with its markers \xf0bold\xf0.\r\n", i
}' > big.txt

printf 'key space\nkey a\nkey ctrl+q\nkey n\n' > load.txt
printf 'key space\nkey a\nkey ctrl+p\nwait %d\nkey ctrl+q\nkey n\n' $((lines + 1000)) > print.txt
export VELLUX_DISPLAY=headless VELLUX_MEMORY=2147483647 VELLUX_PRINTER="$work/out.prn"

# The best of five runs, in milliseconds.
best() {
  local best_ms=999999999
  for _ in 1 2 3 4 5; do
    rm -f out.prn copy.prn  # the last run's output stays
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
load_ms=$(best env VELLUX_SCRIPT=load.txt "$vellux" big.txt)
both_ms=$(best env VELLUX_SCRIPT=print.txt "$vellux" big.txt)
print_ms=$(( both_ms - load_ms ))
bytes=$(stat -c %s out.prn)
mv out.prn printed.prn
cp_ms=$(best cp printed.prn copy.prn)
(( cp_ms > 0 )) || cp_ms=1

ratio=$(awk -v p="$print_ms" -v c="$cp_ms" 'BEGIN { printf "%.2f", p / c }')
verdict=$(awk -v p="$print_ms" -v c="$cp_ms" 'BEGIN { print (p <= 3 * c ? "within" : "OVER") }')
printf '\nprint of %d lines to a raw file (%d bytes)\n' "$lines" "$bytes"
printf '  vellux print  %6d ms   (load and print %d ms less the load alone %d ms)\n' "$print_ms" "$both_ms" "$load_ms"
printf '  cp            %6d ms   (a file of the same size)\n' "$cp_ms"
printf '  ratio %s: %s the goal of 3\n' "$ratio" "$verdict"
