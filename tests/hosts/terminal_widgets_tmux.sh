#!/usr/bin/env bash
# Every widget drawn as a widget in the terminal: VELLUX in a tmux pane of
# 80 x 30, 80 x 24 and 120 x 40, each menu, alert, panel and the file
# selector opened and read back (`capture-pane -e -p`, pane_widgets.py):
# each frame a closed box, no box drawing or block character outside a box,
# the buttons as "[ Label ]" with their hot letters underlined, the default
# one as "[>Label<]" in bold.
#
#   terminal_widgets_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/tmux_support.bash" terminal_widgets "$1" "$2"

# Waits for TEXT, then polls up to 10 s until pane_widgets.py passes with ARGS.
expect_widgets() {
  local text=$1 i
  shift
  wait_for "$text"
  for ((i = 0; i < 50; i++)); do
    t capture-pane -e -p -t vt | python3 "$here/pane_widgets.py" "$@" >/dev/null && return 0
    sleep 0.2
  done
  t capture-pane -e -p -t vt | python3 "$here/pane_widgets.py" "$@" >&2 || true
  fail "the widgets of '$text' are not whole"
}

# Opens menu M with F1 and Right, then KEY when given; checks ARGS once TEXT shows.
open_menu() {
  local m=$1 i
  press F1
  for ((i = 0; i < m; i++)); do press Right; done
}

# Each menu: its first and last item, one box.
menu_items=("<R>ead|E<X>it" "Begin       <F2>|<D>elete" "<L>ayout|<S>tatus" "<G>oto|E<O>L Toggle"
  "Free Space|Directory [Change]" "<H>idden Cmds|<Q>uit")
# A dialog: menu, key, a text it shows, the key that closes it, then pane_widgets.py's arguments.
dialogs=(
  "0|r|Merge at cursor position?|a|1|>Clear|Merge|Abort"
  "0|w|Save File|Escape|2|>OK|Cancel|[ ] Hidden"
  "5|a|a TEXT EDITOR|Enter|1"
  "2|s|lines used:|Enter|1"
  "2|l|Paper type:|Escape|1"
  "3|g|Goto Line #|Enter|1"
  "3|f|Case sensitive?|n|1|Yes|>No"
  "3|c|Change CURSOR repeat delay|Enter|1|>XFast|Fast|Medium|Slow"
  "5|h|Hidden Commands|Escape|0"
)

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
t set -s extended-keys on
wait_for '$'
printf 'first line of the letter\r\nsecond line\r\n' >"$work/letter.txt"

for size in 80x30 80x24 120x40; do
  echo "$size: every menu, alert, panel and the file selector"
  t resize-window -t vt -x "${size%x*}" -y "${size#*x}"
  press "clear; VELLUX_DISPLAY=terminal $vellux nosuch.txt; echo \"exit=\$?\"" Enter
  expect_widgets "a TEXT EDITOR" 1
  press F12
  expect_widgets "not found!" 1 ">OK!"
  press Enter
  wait_gone "not found!"
  for m in 0 1 2 3 4 5; do
    open_menu "$m"
    expect_widgets "${menu_items[$m]%|*}" 1
    pane | grep -qF -- "${menu_items[$m]#*|}" || fail "menu $m lacks '${menu_items[$m]#*|}'"
    press Escape
    wait_gone "${menu_items[$m]%|*}"
  done
  type_text "a few words"
  press Enter
  type_text "and a second line"
  for d in "${dialogs[@]}"; do
    IFS='|' read -r -a f <<<"$d"
    open_menu "${f[0]}"
    press "${f[1]}"
    expect_widgets "${f[2]}" "${f[@]:4}"
    press "${f[3]}"
    wait_gone "${f[2]}"
    # What follows its close (a cancelled save, the repeat rate, the text
    # to find), each checked, then closed.
    for ((i = 0; i < 5; i++)); do
      sleep 0.3
      pane | grep -qF "┌" || break
      expect_widgets "┌" 1
      press Enter
    done
  done
  press Escape
  expect_widgets "Data in memory!" 1 ">_Save" "_No save" "_Abort"
  press n
  wait_for "exit="
  press "clear" Enter
done

echo "terminal_widgets_tmux: all passed"
