#!/usr/bin/env bash
# Runs one fuzz target for a while from its seed corpus and says how many
# inputs it tried. New inputs go to a corpus beside the build (kept between
# runs), never into the seeds of the repository; a finding is written to
# that directory and makes the run fail.
#   run.sh TARGET SEED_DIR WORK_DIR SECONDS [libFuzzer options...]
set -euo pipefail
seconds=$4
mkdir -p "$3/corpus"
target=$(realpath "$1") seeds=$(realpath "$2") work=$(realpath "$3")
shift 4
cd "$work"
log=$work/run.log
status=0
"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
if ((status != 0)); then
  tail -40 "$log"
  echo "$(basename "$target"): a finding after ${runs:-?} runs; the input is in $work"
  exit 1
fi
echo "$(basename "$target"): ${runs:-?} runs in $seconds s without a finding (corpus $(ls "$work/corpus" | wc -l) inputs)"
