#!/usr/bin/env bash
# The include rules between the layers of src/ (see docs/architecture.md):
#   - the editor (every folder but platform/, and main.cc) includes no host
#     and no printer header;
#   - the services (platform/*.cc/.hh) include no widget, host or editor
#     header; host_choice.cc, which opens the hosts, may include hosts.hh;
#   - the widgets (platform/ui/) include no host and no editor header;
#   - a host (platform/hosts/<name>/) includes no other host;
#   - nothing but platform/hosts/sdl/ includes SDL or X11, nothing but
#     platform/printers/ cairo or freetype (those libraries are loaded when
#     needed, by the code that includes their headers);
#   - a quoted include names its file from src/ ("platform/ui/alert.hh");
#   - the editor's folders stand in this order, from the bottom up:
#       text/                                 the text model and the state the rest reads
#       screen/                               the window, the status line, alerts, dialogs
#       edit/                                 the editing operations
#       files/ blocks/ search/ print/ tools/  the commands
#       core/                                 start-up, dispatch, menus (main.cc above it)
#     a folder includes only the folders below it, and no command folder
#     includes another; a new editor folder must be given its place here.
# Usage: check_layers.sh SRC_DIR. Prints each offending line and fails when
# there is one.
set -u
src=${1:?usage: check_layers.sh SRC_DIR}
cd "$src" || exit 2

bad=0
offend() {  # file line include reason
  echo "$1:$2: #include $3: $4"
  bad=1
}

editor_level() {  # an editor folder's place in the order, or nothing
  case $1 in
    text) echo 0 ;;
    screen) echo 1 ;;
    edit) echo 2 ;;
    files|blocks|search|print|tools) echo 3 ;;
    core) echo 4 ;;
  esac
}

editor_header() {  # a quoted include path
  case $1 in
    platform/*) return 1 ;;
    */*) return 0 ;;
    *) return 1 ;;
  esac
}

editor_order() {  # file line include path: an editor file's include of an editor header
  local from=${1%%/*} to=${4%%/*} low high
  [[ $1 == */* ]] || return 0  # main.cc, above every folder
  [[ $from == "$to" ]] && return 0
  low=$(editor_level "$to")
  high=$(editor_level "$from")
  if [[ -z $high ]]; then
    offend "$1" "$2" "$3" "$from/ has no place in the order of the editor's folders"
  elif [[ -z $low ]]; then
    offend "$1" "$2" "$3" "$to/ has no place in the order of the editor's folders"
  elif ((low == high)); then
    offend "$1" "$2" "$3" "a command folder includes no other command folder"
  elif ((low > high)); then
    offend "$1" "$2" "$3" "$from/ stands below $to/ and includes only the folders under it"
  fi
}

while IFS= read -r -d '' file; do
  while IFS=: read -r line text; do
    inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*//' <<<"$text")
    inc=${inc%%[[:space:]]*}
    ((${#inc} >= 2)) || continue
    path=${inc:1:${#inc}-2}
    case $inc in
      \<SDL*|\<SDL2/*|\<X11/*)
        case $file in
          platform/hosts/sdl/*) ;;
          *) offend "$file" "$line" "$inc" "only the SDL host includes SDL and X11" ;;
        esac
        continue ;;
      \<cairo*|\<ft2build.h\>|\<freetype*|FT_*)
        case $file in
          platform/printers/*) ;;
          *) offend "$file" "$line" "$inc" "only the printers include cairo and freetype" ;;
        esac
        continue ;;
      \"*\") ;;
      *) continue ;;
    esac
    if [[ ! -f $path ]]; then
      offend "$file" "$line" "$inc" "not a path from src/"
      continue
    fi
    case $file in
      platform/hosts/*)
        own=${file#platform/hosts/}; own=${own%%/*}
        case $path in
          platform/hosts/"$own"/*) ;;
          platform/hosts/*) offend "$file" "$line" "$inc" "a host includes no other host" ;;
        esac ;;
      platform/ui/*)
        case $path in
          platform/hosts/*) offend "$file" "$line" "$inc" "the widgets include no host" ;;
        esac
        if editor_header "$path"; then offend "$file" "$line" "$inc" "the widgets include no editor header"; fi ;;
      platform/printers/*) ;;
      platform/host_choice.cc)
        case $path in
          platform/ui/*|platform/hosts/*) offend "$file" "$line" "$inc" "the host choice knows the hosts by hosts.hh only" ;;
        esac ;;
      platform/*)
        case $path in
          platform/ui/*) offend "$file" "$line" "$inc" "the services include no widget" ;;
          platform/hosts/*) offend "$file" "$line" "$inc" "the services include no host" ;;
        esac
        if editor_header "$path"; then offend "$file" "$line" "$inc" "the services include no editor header"; fi ;;
      *)
        case $path in
          platform/hosts/*) offend "$file" "$line" "$inc" "the editor includes no host header" ;;
          platform/printers/*) offend "$file" "$line" "$inc" "the editor includes no printer header" ;;
        esac
        if editor_header "$path"; then editor_order "$file" "$line" "$inc" "$path"; fi ;;
    esac
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find . \( -name '*.cc' -o -name '*.hh' -o -name '*.h' -o -name '*.cpp' \) -printf '%P\0' | sort -z)

if ((bad)); then
  echo "check_layers: forbidden includes (the rules are at the top of tools/check_layers.sh)"
  exit 1
fi
echo "check_layers: every include keeps to its layer"
