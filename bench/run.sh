#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs, then the whole-program
# timings (each script prints its own comparison).
set -euo pipefail
build=${1:-build}
"$build/benchmarks" --benchmark_counters_tabular=true
for script in "$(dirname "$0")"/*.sh; do
  [[ "$(basename "$script")" == run.sh ]] && continue
  bash "$script" "$build"
done
