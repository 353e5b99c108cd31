#!/usr/bin/env bash
# check_layers.sh on a small tree with one forbidden include of each kind:
# every one must be reported, and the allowed ones must not.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree" || exit 2
mkdir -p core text screen edit files blocks search print tools extra \
         platform/ui platform/hosts/sdl platform/hosts/terminal platform/printers
for f in core/a.hh text/a.hh screen/a.hh edit/a.hh files/a.hh blocks/a.hh search/a.hh print/a.hh \
         tools/a.hh extra/a.hh platform/screen.hh platform/hosts.hh platform/ui/alert.hh \
         platform/hosts/sdl/host.hh platform/hosts/terminal/host.hh platform/printers/page.hh; do
  : >"$f"
done
inc() { printf '#include %s\n' "$2" >>"$1"; }
# Allowed.
inc core/ok.cc '"platform/ui/alert.hh"'
inc core/ok.cc '"platform/screen.hh"'
inc platform/ui/ok.cc '"platform/screen.hh"'
inc platform/hosts/sdl/ok.cc '<SDL.h>'
inc platform/hosts/sdl/ok.cc '<X11/Xlib.h>'
inc platform/printers/ok.cc '<cairo-pdf.h>'
inc platform/printers/ok.cc '<ft2build.h>'
inc platform/printers/ok.cc 'FT_FREETYPE_H'
inc platform/hosts/sdl/ok.cc '"platform/hosts/sdl/host.hh"'
inc platform/hosts/terminal/ok.cc '"platform/ui/alert.hh"'
inc platform/host_choice.cc '"platform/hosts.hh"'
inc platform/ok.cc '<vector>'
# The editor's folders, each including those below it.
inc main.cc '"core/a.hh"'
inc core/ok.cc '"tools/a.hh"'
inc core/ok.cc '"text/a.hh"'
inc tools/ok.cc '"edit/a.hh"'
inc blocks/ok.cc '"screen/a.hh"'
inc edit/ok.cc '"screen/a.hh"'
inc edit/ok.cc '"text/a.hh"'
inc screen/ok.cc '"text/a.hh"'
inc text/ok.cc '"text/a.hh"'
inc text/ok.cc '"platform/ui/alert.hh"'
# Forbidden, each on a line of its own file.
inc core/host.cc '"platform/hosts/sdl/host.hh"'
inc core/printer.cc '"platform/printers/page.hh"'
inc platform/widget.cc '"platform/ui/alert.hh"'
inc platform/host.cc '"platform/hosts/terminal/host.hh"'
inc platform/editor.cc '"core/a.hh"'
inc platform/ui/host.cc '"platform/hosts/sdl/host.hh"'
inc platform/ui/editor.cc '"core/a.hh"'
inc platform/hosts/terminal/other.cc '"platform/hosts/sdl/host.hh"'
inc platform/sdl.cc '<SDL.h>'
printf '  #  include <SDL2/SDL.h>\n' >core/sdl.hh
inc core/relative.cc '"a.hh"'
inc platform/printers/x.cc '<X11/Xlib.h>'
inc platform/hosts/sdl/cairo.cc '<cairo.h>'
inc platform/freetype.cc '<ft2build.h>'
inc core/freetype.cc 'FT_FREETYPE_H'
inc text/screen.cc '"screen/a.hh"'
inc screen/edit.cc '"edit/a.hh"'
inc edit/command.cc '"blocks/a.hh"'
inc files/command.cc '"search/a.hh"'
inc print/core.cc '"core/a.hh"'
inc core/extra.cc '"extra/a.hh"'
inc extra/text.cc '"text/a.hh"'
expected=(core/host.cc core/printer.cc platform/widget.cc platform/host.cc platform/editor.cc
          platform/ui/host.cc platform/ui/editor.cc platform/hosts/terminal/other.cc
          platform/sdl.cc core/sdl.hh core/relative.cc platform/printers/x.cc
          platform/hosts/sdl/cairo.cc platform/freetype.cc core/freetype.cc
          text/screen.cc screen/edit.cc edit/command.cc files/command.cc print/core.cc
          core/extra.cc extra/text.cc)
out=$(bash "$here/check_layers.sh" "$tree")
status=$?
fail=0
((status != 0)) || { echo "check_layers passed a tree with forbidden includes"; fail=1; }
for f in "${expected[@]}"; do
  grep -q "^$f:1:" <<<"$out" || { echo "not reported: $f"; fail=1; }
done
if grep -q 'ok\.cc\|host_choice\|main\.cc' <<<"$out"; then echo "an allowed include was reported:"; echo "$out"; fail=1; fi
reported=$(grep -c '^[^ ]*:[0-9]*: #include' <<<"$out")
((reported == ${#expected[@]})) || { echo "reported $reported lines, expected ${#expected[@]}:"; echo "$out"; fail=1; }
exit $fail
