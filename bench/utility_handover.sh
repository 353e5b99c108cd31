#!/usr/bin/env bash
# The screen handed to a utility that ends at once and the editor's screen
# back, in the SDL window (on a virtual X server when there is no display,
# else SDL's offscreen driver), beside the bare fork + exec of the program.
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
xvfb_pid=''
trap '[[ -n $xvfb_pid ]] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cp /bin/true "$work/exits.exe"
if [[ -z ${DISPLAY:-} ]]; then
  if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
  else
    export SDL_VIDEODRIVER=offscreen
  fi
fi
"$build/handover" "$work"
