#!/usr/bin/env bash
# check_deps.sh catches a package missing from the list: on the project with
# desktop-file-utils left out, and on a small tree whose tests run programs in
# each of the ways it reads (shell, C++ that starts processes, Python).
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/.." && pwd)
status=0
expect() {  # expect WHAT OUTPUT PATTERN...
  local what=$1 out=$2
  shift 2
  for pattern in "$@"; do
    grep -qF -- "$pattern" <<<"$out" || { echo "FAIL: $what: not said: $pattern"; status=1; }
  done
}

out=$(bash "$here/check_deps.sh" "$source_root" --without desktop-file-utils 2>&1) \
  && { echo "FAIL: desktop-file-utils left out, and the check passed"; status=1; }
expect "desktop-file-utils left out" "$out" "desktop-file-validate (package desktop-file-utils; run in tests/package/"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/tests" "$tree/tools" "$tree/fuzz" "$tree/utilities"
printf '#!/bin/sh\n[ "$1" = --list ] && echo tmux\n' >"$tree/scripts/install-deps.sh"
chmod +x "$tree/scripts/install-deps.sh"
cat >"$tree/tests/a.sh" <<'SH'
tmux new-session -d   # in the list
# xvfb-run in a comment is no call
ok=$(timeout 5 xdotool getactivewindow) && VAR=1 Xvfb :9 &
echo "xwd in a string is no call"
xclip() { :; }   # a function of the scripts, called below, is no program
xclip -o
SH
cat >"$tree/tests/b.cc" <<'CC'
int f() { return std::system("cd dir && xclip -o | xwd -root"); }
CC
cat >"$tree/tests/c.cc" <<'CC'
const char* words = "openbox | groff";  // no process started in this file
CC
printf 'subprocess.run(["pdftotext", "-bbox"])\n' >"$tree/tests/d.py"
out=$(bash "$here/check_deps.sh" "$tree" 2>&1) && { echo "FAIL: the small tree passed"; status=1; }
expect "the small tree" "$out" "xdotool (package xdotool; run in tests/a.sh:3)" "Xvfb (package xvfb; run in tests/a.sh:3)" \
  "xclip (package xclip; run in tests/b.cc:1)" "xwd (package x11-apps; run in tests/b.cc:1)" \
  "pdftotext (package poppler-utils; run in tests/d.py:1)"
for word in tmux xvfb-run openbox groff; do
  grep -q "^  $word " <<<"$out" && { echo "FAIL: the small tree: $word counted"; status=1; }
done
[[ $status -eq 0 ]] && echo "check_deps catches what it should"
exit $status
