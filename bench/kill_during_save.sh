#!/usr/bin/env bash
# 100 kills -9 at random moments of each kind of save of a 50 MB text (the
# test suite runs two), in each variant (the plain file, no unnamed files, a
# hard-linked target, a set-id target): the target whole, old or new (or,
# written over in place and cut, its old text told of at the next start),
# and no stray file.
set -euo pipefail
build=${1:-build}
NO_UNNAMED_FILES=$(realpath -m "${NO_UNNAMED_FILES:-$build/tests/libno_unnamed_files.so}") \
KILL_AT_OPEN_LIBRARY=$(realpath -m "${KILL_AT_OPEN_LIBRARY:-$build/tests/libkill_at_open.so}") \
  bash "$(dirname "$0")/../tests/stress/kill_during_save.sh" "$build/vellux" "$build/bench-tmp" "${KILLS:-100}"
