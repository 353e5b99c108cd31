#!/usr/bin/env bash
# The memory goal of Copy: the growth of the peak resident size while
# 100,000 of 1,000,000 lines go into the paste buffer, against the block's
# bytes. The program prints the figures and fails above its limit.
set -euo pipefail
build=${1:-build}
if ! "$build/copy_memory"; then
  echo "copy_memory.sh: the memory goal of Copy is not met" >&2
  exit 1
fi
