#!/usr/bin/env bash
# make install under a scratch DESTDIR and an unusual prefix, and the Debian
# package unpacked into a scratch root: each copy of the editor runs headless
# from where it landed, its manual page renders clean, its desktop entry is valid;
# lintian finds nothing wrong with the package. Then the Makefile's own
# targets: make install and make uninstall, make run FILE= with an awkward name.
#   install_and_package.sh BUILD SCRATCH SOURCE
set -euo pipefail
build=$1
scratch=$2/package
source=$3
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*"; exit 1; }
# The installs here leave the record of a real make install as it was.
if [[ -f $build/install_manifest.txt ]]; then
  cp "$build/install_manifest.txt" "$scratch/install_manifest.txt"
  trap 'cp "$scratch/install_manifest.txt" "$build/install_manifest.txt"' EXIT
else
  trap 'rm -f "$build/install_manifest.txt"' EXIT
fi

# Runs an installed editor headless: the about box, then Make Folder from the
# Utilities menu, which must start the utility installed beside this copy.
run_installed() {
  local vellux=$1 prefix=$2 work=$scratch/work-$RANDOM
  mkdir -p "$work"
  printf 'key space\nkey f1 right right right right m\ntype made here\nkey enter\nkey x\nkey esc\n' >"$work/script.txt"
  (cd "$work" && VELLUX_DISPLAY=headless VELLUX_SCRIPT=script.txt VELLUX_LOG=log.json "$vellux" </dev/null) \
    || fail "$vellux ended with $?"
  grep -q '"event":"exit"' "$work/log.json" || fail "$vellux wrote no exit event"
  grep -q "\"path\":\"$prefix/lib/vellux/utilities/addfold.exe\"" "$work/log.json" \
    || fail "$vellux did not start its own utility: $(grep exec "$work/log.json")"
  [[ -d "$work/made here" ]] || fail "the installed utility made no folder"
  "$vellux" --version | grep -q 'VELLUX 4.0' || fail "$vellux --version"
}

# Each file a copy must hold, relative to its prefix.
check_tree() {
  local root=$1
  for f in bin/vellux bin/vellux-escp2pdf share/man/man1/vellux.1.gz share/man/man1/vellux-escp2pdf.1.gz share/applications/vellux.desktop \
           share/icons/hicolor/48x48/apps/vellux.png share/icons/hicolor/256x256/apps/vellux.png \
           share/icons/hicolor/scalable/apps/vellux.svg share/doc/vellux/README.md share/doc/vellux/copyright \
           share/doc/vellux/changelog.Debian.gz; do
    [[ -f $root/$f ]] || fail "missing $root/$f"
  done
  for u in "$build"/utilities/*.exe; do
    [[ -e $u ]] || continue
    [[ -x $root/lib/vellux/utilities/$(basename "$u") ]] || fail "utility $(basename "$u") not installed"
  done
  local warnings page
  for page in "$root"/share/man/man1/*.1.gz; do
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "groff failed on $page"
    [[ -z $warnings ]] || fail "$page warns: $warnings"
  done
  desktop-file-validate "$root/share/applications/vellux.desktop" || fail "desktop entry"
}

echo "== make install into a DESTDIR under the prefix /opt/vellux-test"
DESTDIR=$scratch/dest cmake --install "$build" --prefix /opt/vellux-test >/dev/null
check_tree "$scratch/dest/opt/vellux-test"
run_installed "$scratch/dest/opt/vellux-test/bin/vellux" "$scratch/dest/opt/vellux-test"

echo "== the Debian package, unpacked"
(cd "$build" && cpack -G DEB -B "$scratch/cpack" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$scratch/cpack/vellux_4.0-1_amd64.deb
[[ -f $deb ]] || fail "no $deb"
# The window's and the printer's libraries are loaded when needed, so they
# are no entries of the binaries: the package names them itself.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libx11-6 libcairo2 libfreetype6; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] \
    || fail "the package's dependencies lack $package: $depends"
done
for program in "$build/vellux" "$build/vellux-escp2pdf"; do
  needed=$(readelf -d "$program" | grep NEEDED) || fail "readelf -d $program"
  if grep -E 'libSDL2|libX11|libcairo|libfreetype' <<<"$needed"; then
    fail "$program links what it should load when needed"
  fi
done
dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr"
run_installed "$scratch/root/usr/bin/vellux" "$scratch/root/usr"
# Every error and warning fails; the notes (I:) do not.
said=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian on $deb: $said"
grep -v 'running with root privileges' <<<"$said" || true

echo "== make install and make uninstall: the folders it made go, one that was there stays"
dest=$scratch/make-dest
mkdir -p "$dest/opt/vellux-make/bin"
touch "$dest/opt/vellux-make/bin/someone-elses"
rm -f "$build/install_folders.txt"
make -s -C "$source" install BUILD="$build" DESTDIR="$dest" PREFIX=/opt/vellux-make >"$scratch/make-install.log" 2>&1 \
  || { cat "$scratch/make-install.log"; fail "make install"; }
check_tree "$dest/opt/vellux-make"
make -s -C "$source" uninstall BUILD="$build" DESTDIR="$dest" PREFIX=/opt/vellux-make >"$scratch/make-uninstall.log" 2>&1 \
  || { cat "$scratch/make-uninstall.log"; fail "make uninstall"; }
left=$(cd "$dest" && find . | sort | tr '\n' ' ')
[[ $left == ". ./opt ./opt/vellux-make ./opt/vellux-make/bin ./opt/vellux-make/bin/someone-elses " ]] \
  || fail "make uninstall left: $left"

echo "== make run FILE= with spaces, quotes and a \$ in the name"
work=$scratch/make-run
mkdir -p "$work"
name="$work/my 'letter\" \$HOME -x.txt"
printf 'first line\r\n' >"$name"
printf 'key space\nkey a\nstate %s/state.json\nkey esc\nkey n\n' "$work" >"$work/script.txt"
(cd "$work" && VELLUX_DISPLAY=headless VELLUX_SCRIPT=$work/script.txt make -s -C "$source" run BUILD="$build" FILE="$name" \
  </dev/null >make-run.log 2>&1) || { cat "$work/make-run.log"; fail "make run FILE=\"$name\""; }
python3 - "$work/state.json" "$name" <<'PY' || fail "make run did not open $name"
import json, os, sys
state = json.load(open(sys.argv[1]))
opened = state["file_dir"] + state["file_name"]
sys.exit(0 if opened == sys.argv[2] and state["lines"][0] == "first line" else 1)
PY
