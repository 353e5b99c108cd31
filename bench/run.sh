#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs, then the whole-program
# timings (each script prints its own comparison). Every script runs; the
# run fails at the end when one of them missed a goal.
set -euo pipefail
build=${1:-build}
"$build/benchmarks" --benchmark_counters_tabular=true
failed=()
for script in "$(dirname "$0")"/*.sh; do
  [[ "$(basename "$script")" == run.sh ]] && continue
  bash "$script" "$build" || failed+=("$(basename "$script")")
done
if (( ${#failed[@]} > 0 )); then
  echo "goals missed in: ${failed[*]}"
  exit 1
fi
