// The command dispatcher: every key and menu choice, selected by its code.
#pragma once

#include <cstdint>

namespace vellux {

extern int32_t command_code;  // a menu entry's index or a key code (scan x 256 + ASCII)

// The commands of the command table; `type` is the typing of a code that no
// command claims.
enum class Command {
  read, write, text_mode_switch, insert_switch, quit,
  begin_block, end_block, copy_block, paste, block_write, sort, print_block, align, unmark,
  delete_block, layout, print_text, centre, case_flip, klear, status,
  goto_page_or_line, find, replace, undo, cursor_speed, kolor_flip, eol_toggle,
  free_space, copy_files, kill_files, rename_file, make_folder, remove_folder, change_directory,
  hidden_commands, dos_shell, about,
  enter, cursor_up, cursor_down, cursor_left, cursor_right, page_up, page_down,
  line_start, line_end, word_left, word_right, text_start, text_end, screen_top, screen_bottom,
  backspace, split_line, tab, shift_tab, del,
  set_mark, go_to_mark, emphasis_marker, underline_marker, italics_marker, formfeed,
  type,
};

// The command table: the command a code selects (menu items are their entry
// indices, named in menu.hh's menu_item, keys their BIOS codes).
Command command_for_code(int32_t code);

// Runs the command of command_code between the common beginning and ending.
void dispatch_command();

}  // namespace vellux
