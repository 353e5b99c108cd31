#!/usr/bin/env bash
# Every text of the menus and dialogs legible in the terminal: VELLUX in a
# tmux pane of 80 x 30, 80 x 24 and 120 x 40, each menu and dialog opened,
# its texts found in `capture-pane -e` with the hot letters underlined, the
# buttons' too (a "_"
# marks the letter, "__" is an underscore); keys typed while the pane is resized all arrive.
#
#   terminal_text_tmux.sh VELLUX_BINARY SCRATCH_DIR
set -euo pipefail
here=$(dirname "$0")
source "$here/tmux_support.bash" terminal_text "$1" "$2"

# Polls up to 20 s until the pane, read with its attributes, holds every TEXT.
expect_texts() {
  local i
  for ((i = 0; i < 100; i++)); do
    t capture-pane -e -p -t vt | python3 "$here/pane_text.py" "$@" >/dev/null && return 0
    sleep 0.2
  done
  t capture-pane -e -p -t vt | python3 "$here/pane_text.py" "$@" >&2 || true
  fail "texts missing"
}

# Starts the editor, on FILE if given (answering its question with All).
start_editor() {
  press "clear; VELLUX_DISPLAY=terminal $vellux $*; echo \"exit=\$?\"" Enter
  wait_for "Line:"
  sleep 0.3
  press F12  # closes the about box when one is shown
  sleep 0.3
  if [[ $# -gt 0 ]]; then
    wait_for "Printables only?"
    press a
    wait_gone "Printables only?"
  fi
}

# The items of each menu, left to right.
menus=(
  "<_R>ead|<_W>rite|<_T>ext mode|<_Ins>ert|E<_X>it"
  "_Begin       <F2>|_End         <F3>|_Copy Buffer <F4>|Pas_Te       <F5>|_Write       <F6>|_Sort        <F7>|_Print       <F8>|_Align       <F9>|_Unmark      <F10>|<_D>elete"
  "<_L>ayout|<_P>rint|<_C>entre|Case Flip <~_X>|<~_K>lear|<_S>tatus"
  "<_G>oto|<_F>ind|Replac<_E>|<_U>ndo|<~_C>ursor Speed|<_K>olor Flip|E<_O>L Toggle"
  "_Free Space|_Copy File(s)|_Kill File(s)|Re_Name File|_Make Folder|_Remove Folder|_Directory [Change]"
  "<_H>idden Cmds|<~_D>OS Cmd Line|<_A>bout|<_Q>uit"
)
titles=("_File" "_Block" "_Text" "T_ools" "_Utilities" "_Help")

# Opens menu M (0 the first) with F1 and Right, checks its items, closes it.
check_menu() {
  local m=$1 i items
  press F1
  for ((i = 0; i < m; i++)); do press Right; done
  IFS='|' read -r -a items <<<"${menus[$m]}"
  expect_texts "${items[@]}"
  press Escape
  wait_gone "${items[-1]//_/}"
}

# Opens the item with hot letter KEY of menu M, checks TEXTS, closes it with CLOSE.
check_dialog() {
  local m=$1 key=$2 close=$3 i
  shift 3
  press F1
  for ((i = 0; i < m; i++)); do press Right; done
  press "$key"
  expect_texts "$@"
  press "$close"
  wait_gone "${1//_/}"
}

t new-session -d -s vt -x 80 -y 30 "cd '$work' && PS1='$ ' HOME='$work' bash --norc --noprofile"
t set -s extended-keys on
wait_for '$'
printf 'first line of the letter\r\nsecond line\r\n' >"$work/letter.txt"

echo "1. 80 x 30: the menu bar, every menu and the dialogs"
start_editor letter.txt
expect_texts "  File  Block  Text  Tools  Utilities  Help  " "Line: 1" "Col: 1" "first line of the letter"
for m in 0 1 2 3 4 5; do check_menu "$m"; done
check_dialog 0 r a "Clear all text first or" "Merge at cursor position?" "_Clear" "_Merge" "_Abort"
check_dialog 0 w Escape "VELLUX v4.0 - Save File" "Directory: " "Name: letter.txt" "OK" "Cancel" "[ ] Hidden"
expect_texts "Save aborted!" "_Abort"
press Enter
wait_gone "Save aborted!"
check_dialog 5 a Enter "VELLUX v4.0" "a TEXT EDITOR" "[max.lines: " "Press any button or key!"
check_dialog 2 l Escape "VELLUX v4.0 - Layout" "Text width:" "Page length: 66" "Top margin:" "Left margin:" \
  "Paper type:" "Print quality:" "Print type:" "Click here or press <Esc>" "to change!"
check_dialog 2 s Enter "VELLUX v4.0 - Status" "max__lines:" "lines used: 2" "word__count: 7" "Press any button or key!"
check_dialog 5 h Escape "VELLUX v4.0 - Hidden Commands" "<PgUp>   previous screen" "Line Marks" \
  "<Ins>    toggles insert/overwrite mode"
check_dialog 3 c Enter "Change CURSOR repeat delay ..." "_XFast" "_Fast" "_Medium" "_Slow"
expect_texts "Change CURSOR repeat rate ..."
press Enter
wait_gone "Change CURSOR repeat rate ..."
check_dialog 3 g Enter "Goto Line #"
check_dialog 3 f n "Case sensitive?" "_Yes" "_No"
expect_texts "Find:"
press Enter
wait_gone "Find:"
press Escape
expect_texts "Data in memory! Quit ..." "_Save" "_No save" "_Abort"
press n
wait_for "exit="

echo "2. 80 x 24: the rows around the cursor, each menu whole, and the hint"
t resize-window -t vt -x 80 -y 24
press "clear" Enter
start_editor letter.txt
expect_texts "  File  Block  Text  Tools  Utilities  Help  " "Line: 1" "first line of the letter" \
  "Please enlarge the terminal to at least 80 x 30"
for m in 0 1 2 3 4 5; do check_menu "$m"; done
# Far down a long text, the cursor's row is still shown.
press C-End
for ((i = 0; i < 40; i++)); do press Enter; done
type_text "row forty-one"
expect_texts "row forty-one" "Line: 42"
check_dialog 5 a Enter "VELLUX v4.0" "a TEXT EDITOR" "Press any button or key!"
press Escape
wait_for "Data in memory!"
press n
wait_for "exit="

echo "3. 120 x 40: the picture in the middle"
t resize-window -t vt -x 120 -y 40
press "clear" Enter
start_editor letter.txt
expect_texts "Line: 1"
row=$(pane | grep -nF "Line: 1" | head -1 | cut -d: -f1)
[[ $row == 6 ]] || fail "the menu bar is on row $row, not 6"
pane | sed -n 6p | grep -q '^                      File  Block' || fail "the menu bar does not start in column 21"
check_menu 1
press Escape
wait_for "Data in memory!"
press n
wait_for "exit="

echo "4. keys typed while the pane is resized all arrive"
t resize-window -t vt -x 80 -y 30
press "clear" Enter
start_editor
text=""
for size in "70 20" "100 35" "80 24" "90 40" "80 30"; do
  t resize-window -t vt -x "${size% *}" -y "${size#* }"
  type_text "ab${size// /x}cd "
  text+="ab${size// /x}cd "
done
expect_texts "${text% }"
press Escape
for ((i = 0; i < 100; i++)); do
  pane | grep -qF "exit=" && break
  pane | grep -qF "Data in memory!" && press n
  sleep 0.2
done
wait_for "exit="

echo "terminal_text_tmux: all passed"
