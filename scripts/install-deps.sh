#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing VELLUX need,
# and only those that are missing. Uses sudo when not run as root.
# With --check it installs nothing and fails when something is missing.
# With --list it prints the packages, one a line, and installs nothing
# (tools/check_deps.sh reads them).
# With --bench it also takes what the benchmarks measure against (vim, nano).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libvterm-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  console-data
  libcairo2-dev fonts-dejavu-core poppler-utils
  xvfb xdotool x11-apps x11-utils openbox python3 tmux xclip
  libglib2.0-bin dbus-daemon python3-gi gir1.2-glib-2.0 xterm
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  desktop-file-utils lintian
)
check=false
for arg in "$@"; do
  case $arg in
    --check) check=true ;;
    --list) printf '%s\n' "${packages[@]}"; exit 0 ;;
    --bench) packages+=(vim-nox nano) ;;
    *) echo "install-deps: unknown option $arg" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# --check: only say what is missing (a plain `make` asks before it builds).
if $check; then
  echo "${missing[*]}"
  exit 1
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# console-data asks about keymaps on install; the fonts are all we need.
echo 'console-data console-data/keymap/policy select Don'"'"'t touch keymap' | "${sudo_cmd[@]}" debconf-set-selections 2>/dev/null || true
if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
