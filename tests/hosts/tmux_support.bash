# What the tmux tests share: a tmux server of their own on a socket in a
# short temporary directory, the pane "vt" read back and typed into.
#
#   source tmux_support.bash NAME VELLUX_BINARY SCRATCH_DIR
# sets vellux and work, and defines t, fail, pane, flag, wait_for, wait_gone,
# press and type_text.

vellux=$(realpath "$2")
scratch=$3
command -v tmux >/dev/null || { echo "$1: tmux is missing (scripts/install-deps.sh)" >&2; exit 1; }
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/$1.XXXXXX")
# A Unix socket's path has at most 108 bytes: the socket lives in a short
# directory of its own, whatever the depth of the checkout.
socket_dir=$(mktemp -d /tmp/vellux-tmux.XXXXXX)
socket="$socket_dir/socket"
t() { tmux -S "$socket" -f /dev/null "$@"; }
# Only the server of this test is ended, by its own socket.
trap 't kill-server 2>/dev/null || true; rm -rf "$socket_dir"' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- the pane ----" >&2
  t capture-pane -p -t vt >&2 || true
  echo "------------------" >&2
  exit 1
}

pane() { t capture-pane -p -t vt; }
flag() { t display -p -t vt "#{$1}"; }

# Waits until the pane shows TEXT (fixed string), or fails after 10 s.
wait_for() {
  local i
  for ((i = 0; i < 300; i++)); do
    pane | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the pane never showed '$1'"
}

wait_gone() {
  local i
  for ((i = 0; i < 300; i++)); do
    pane | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "the pane still shows '$1'"
}

press() { t send-keys -t vt "$@"; }
type_text() { t send-keys -t vt -l -- "$1"; }
