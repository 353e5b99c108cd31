#!/usr/bin/env bash
# The memory goal of the line array: the whole process's peak resident size
# with 1,300,000 lines of about 77 characters, against the text's bytes. The
# program prints the figures and fails when the ratio is above 1.3.
set -euo pipefail
build=${1:-build}
if ! "$build/line_memory"; then
  echo "line_memory.sh: the memory goal of the line array is not met" >&2
  exit 1
fi
