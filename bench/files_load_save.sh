#!/usr/bin/env bash
# Whole-program load and save of a 100 MB file of CR LF lines, side by side
# with `wc -l` (reading), `cp` and `sync` (writing) and, when it is
# installed, vim opening, writing and quitting, on the same cached file; time
# and peak memory. The editor runs headless: start with the file, answer All,
# Write it under a new name, quit without a question about the text.
#   bench/files_load_save.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-build}
megabytes=${2:-100}
vellux="$(cd "$build" && pwd)/vellux"
runner="$(cd "$build" && pwd)/run_child"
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

# The best of five runs, in milliseconds; the peak resident size of the last
# run (KiB) is left in $peak.
peak=0
best() {
  local best_ms=999999999 ms kib
  for _ in 1 2 3 4 5; do
    rm -f out.txt copy.txt vim-out.txt
    read -r ms kib < <("$runner" "$@")
    (( ms < best_ms )) && best_ms=$ms
    peak=$kib
  done
  echo "$best_ms $peak"
}

cat big.txt > /dev/null  # into the cache
read -r wc_ms _ < <(best wc -l big.txt)
# What the machine takes to hand out and clear as much fresh memory as the
# text needs, in pages of 4 KiB.
read -r fresh_ms _ < <(best dd if=/dev/zero of=/dev/null bs=${megabytes}M count=1 status=none)
read -r cp_ms _ < <(best cp big.txt copy.txt)
read -r cp_sync_ms _ < <(best sh -c 'cp big.txt copy.txt && sync copy.txt')
read -r load_ms load_kib < <(best env VELLUX_SCRIPT=load.txt "$vellux" big.txt)
read -r both_ms both_kib < <(best env VELLUX_SCRIPT=save.txt "$vellux" big.txt)
save_ms=$(( both_ms - load_ms ))
have_vim=no
if command -v vim > /dev/null; then
  have_vim=yes
  read -r vim_ms vim_kib < <(best vim -u NONE -i NONE -N -es -c 'w! vim-out.txt' -c 'q!' big.txt)
fi

rm -f out.txt
env VELLUX_SCRIPT=save.txt "$vellux" big.txt > /dev/null
if cmp -s big.txt out.txt; then same="yes"; else same="NO"; fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
echo
echo "Loading and saving $bytes bytes in $lines CR LF lines (best of 5, ms):"
printf '  %-38s %6d\n' "wc -l" "$wc_ms"
printf '  %-38s %6d   %s x wc -l\n' "fresh memory for the text (dd)" "$fresh_ms" "$(ratio "$fresh_ms" "$wc_ms")"
printf '  %-38s %6d   %s x wc -l (goal: 3)\n' "vellux: start, load, quit" "$load_ms" "$(ratio "$load_ms" "$wc_ms")"
printf '  %-38s %6d\n' "cp" "$cp_ms"
printf '  %-38s %6d\n' "cp, then sync of the copy" "$cp_sync_ms"
printf '  %-38s %6d   %s x cp + sync (goal: 1.5)\n' "vellux: save (flushed to disk)" "$save_ms" \
  "$(ratio "$save_ms" "$cp_sync_ms")"
if [[ $have_vim == yes ]]; then
  printf '  %-38s %6d\n' "vim -es: open, write, quit" "$vim_ms"
  printf '  %-38s %6d   %s x vim (goal: 0.33)\n' "vellux: open, save, quit" "$both_ms" "$(ratio "$both_ms" "$vim_ms")"
else
  printf '  %-38s %6d   (vim not installed: no reference)\n' "vellux: open, save, quit" "$both_ms"
fi
echo "  the saved file is the same as the loaded one: $same"
echo "Peak resident size (MiB):"
printf '  %-38s %6s\n' "vellux: start, load, quit" "$(mib "$load_kib")"
if [[ $have_vim == yes ]]; then
  printf '  %-38s %6s\n' "vim -es: open, write, quit" "$(mib "$vim_kib")"
  printf '  %-38s %6s   %s x vim (goal: 1)\n' "vellux: open, save, quit" "$(mib "$both_kib")" \
    "$(ratio "$both_kib" "$vim_kib")"
else
  printf '  %-38s %6s\n' "vellux: open, save, quit" "$(mib "$both_kib")"
fi
