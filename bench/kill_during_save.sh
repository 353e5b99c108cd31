#!/usr/bin/env bash
# 100 kills -9 at random moments of each kind of save of a 50 MB text (the
# test suite runs two): the target whole, old or new, and no stray file.
set -euo pipefail
build=${1:-build}
bash "$(dirname "$0")/../tests/stress/kill_during_save.sh" "$build/vellux" "$build/bench-tmp" "${KILLS:-100}"
