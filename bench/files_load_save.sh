#!/usr/bin/env bash
# Whole-program load and save of files of CR LF lines of 1, 10 and 100 MB
# (and 1 GB with BIG=1), side by side with `wc -l` (reading), `cp` and
# `sync` (writing) and vim opening, writing and quitting, on the same cached
# file: wall time, CPU time and peak memory. The editor runs headless: start
# with the file, answer All, Write it under a new name, quit without a
# question about the text. Goals: load on one core within 1.5 times `wc -l`
# on one core and its CPU time over all threads within 1.5 times that of
# `wc -l`, the save within 1.0 times `cp` + `sync` (from 100 MB on), the
# peak memory of open, save and quit at most 0.97 times vim's (every size).
# Exits with 1 when a goal is missed.
#   bench/files_load_save.sh [BUILD_DIR] [MEGABYTES...]
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
if (( ${#sizes[@]} == 0 )); then
  sizes=(1 10 100)
  [[ "${BIG:-0}" == 1 ]] && sizes+=(1000)
fi
vellux="$(cd "$build" && pwd)/vellux"
runner="$(cd "$build" && pwd)/run_child"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellux-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'key space\nkey a\nkey ctrl+q\nkey n\n' > load.txt
printf 'key space\nkey a\nkey ctrl+w\nkey tab\ntype out.txt\nkey enter\nkey ctrl+q\nkey n\n' > save.txt
export VELLUX_DISPLAY=headless VELLUX_MEMORY=2147483647
have_vim=no
command -v vim > /dev/null && have_vim=yes
missed=0

# The best of five runs: "wall_ms peak_kib cpu_ms", each the best (least) of
# the five.
best() {
  local out=""
  for _ in 1 2 3 4 5; do
    rm -f out.txt copy.txt vim-out.txt
    out+="$("$runner" "$@")"$'\n'
  done
  awk 'NF == 0 { next } !n++ || $1 < w { w = $1 } n == 1 || $2 < k { k = $2 } n == 1 || $3 < c { c = $3 }
       END { printf "%.2f %d %.2f\n", w, k, c }' <<< "$out"
}
# The save alone, in ms: the median of five differences between a run that
# saves and one that does not, run one right after the other, so that a slow
# moment of the machine falls on both runs of a pair.
save_alone() {
  local diffs="" saved loaded
  for _ in 1 2 3 4 5; do
    rm -f out.txt
    read -r saved _ _ < <("$runner" env VELLUX_SCRIPT=save.txt "$vellux" big.txt)
    read -r loaded _ _ < <("$runner" env VELLUX_SCRIPT=load.txt "$vellux" big.txt)
    diffs+="$saved $loaded"$'\n'
  done
  awk 'NF == 2 { d[++n] = $1 - $2 }
       END { for (i = 2; i <= n; i++) for (j = i; j > 1 && d[j] < d[j - 1]; j--) { t = d[j]; d[j] = d[j - 1]; d[j - 1] = t }
             printf "%.2f\n", d[int((n + 1) / 2)] }' <<< "$diffs"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
# A figure beside its reference and their ratio; with a goal, a miss counted.
row() {  # label value reference_label reference unit [goal]
  local r verdict=""
  r=$(ratio "$2" "$4")
  if [[ -n "${6:-}" ]]; then
    verdict="(goal $6) ok"
    awk -v r="$r" -v g="$6" 'BEGIN { exit !(r <= g) }' || { verdict="(goal $6) MISSED"; missed=$((missed + 1)); }
  fi
  printf '  %-36s %9.1f %-3s %-30s %9.1f %-3s %5s x %s\n' "$1" "$2" "$5" "$3" "$4" "$5" "$r" "$verdict"
}

for megabytes in "${sizes[@]}"; do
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
  large=no
  (( megabytes >= 100 )) && large=yes
  goal() { [[ $large == yes ]] && echo "$1" || true; }

  cat big.txt > /dev/null  # into the cache
  read -r wc_ms _ wc_cpu < <(best wc -l big.txt)
  read -r wc1_ms _ _ < <(best taskset -c 0 wc -l big.txt)
  read -r cp_sync_ms _ _ < <(best sh -c 'cp big.txt copy.txt && sync copy.txt')
  read -r load_ms load_kib load_cpu < <(best env VELLUX_SCRIPT=load.txt "$vellux" big.txt)
  read -r load1_ms _ _ < <(best env VELLUX_SCRIPT=load.txt taskset -c 0 "$vellux" big.txt)
  read -r both_ms both_kib _ < <(best env VELLUX_SCRIPT=save.txt "$vellux" big.txt)
  save_ms=$(save_alone)
  rm -f out.txt
  env VELLUX_SCRIPT=save.txt "$vellux" big.txt > /dev/null
  if cmp -s big.txt out.txt; then same="yes"; else same="NO"; missed=$((missed + 1)); fi

  echo
  echo "Loading and saving $bytes bytes in $lines CR LF lines (best of 5; the save alone the median of 5 pairs):"
  row "vellux: start, load, quit" "$load_ms" "wc -l" "$wc_ms" ms
  row "  the same on one core" "$load1_ms" "wc -l on one core" "$wc1_ms" ms "$(goal 1.5)"
  row "  its CPU time, all threads" "$load_cpu" "wc -l's CPU time" "$wc_cpu" ms "$(goal 1.5)"
  row "vellux: save (flushed to disk)" "$save_ms" "cp, then sync of the copy" "$cp_sync_ms" ms "$(goal 1.0)"
  if [[ $have_vim == yes ]]; then
    read -r vim_ms vim_kib _ < <(best vim -u NONE -i NONE -N -es -c 'w! vim-out.txt' -c 'q!' big.txt)
    row "vellux: open, save, quit" "$both_ms" "vim -es: open, write, quit" "$vim_ms" ms
    row "  its peak resident size" "$(mib "$both_kib")" "vim's" "$(mib "$vim_kib")" MiB 0.97
  else
    printf '  %-36s %9.1f ms  (vim not installed: no reference)\n' "vellux: open, save, quit" "$both_ms"
    printf '  %-36s %9.1f MiB\n' "  its peak resident size" "$(mib "$both_kib")"
  fi
  printf '  %-36s %9.1f MiB\n' "vellux: start, load, quit, peak" "$(mib "$load_kib")"
  echo "  the saved file is the same as the loaded one: $same"
  rm -f big.txt out.txt copy.txt vim-out.txt
done
(( missed == 0 )) || { echo "files_load_save: $missed goal(s) missed"; exit 1; }
