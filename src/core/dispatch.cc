/*
 * Turns one code, a menu entry's index or a key, into a command and runs it. dispatch_command
 * takes command_code, command_for_code picks the command without changing anything, and
 * run_command calls the handler. Plain typing and the marker commands insert nothing themselves:
 * they leave a character in typed_char, which dispatch_command types after saving the cursor line
 * to undo_line. A dispatch ends by limiting the column, placing the console cursor and drawing the
 * status line.
 */
#include "core/dispatch.hh"

#include "blocks/blocks.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "edit/cursor.hh"
#include "edit/modes.hh"
#include "edit/typing.hh"
#include "files/files.hh"
#include "platform/console.hh"
#include "platform/keys.hh"
#include "print/print.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "tools/about.hh"
#include "tools/settings.hh"
#include "tools/tools.hh"

namespace vellux {

using platform::alt_function_key;
using platform::alt_key;
using platform::ctrl_function_key;
using platform::ctrl_key;
using platform::function_key;
namespace keycode = platform::keycode;

int32_t command_code = 0;

// Menu indices and key codes share one switch, so a menu item and its shortcut meet in the same
// command. Equal case labels do not build, so giving one code to two commands is caught by the
// compiler. Codes that match no label go on to the range tests below, and what is left is typing.
Command command_for_code(int32_t code) {
  switch (code) {
    case menu_item::file_read: case ctrl_key('R'): return Command::read;
    case menu_item::file_write: case ctrl_key('W'): return Command::write;
    case menu_item::file_text_mode: case ctrl_key('T'): return Command::text_mode_switch;
    case menu_item::file_insert: case keycode::insert: return Command::insert_switch;
    case menu_item::file_exit: case menu_item::help_quit:
    case keycode::esc: case ctrl_key('Q'): case ctrl_key('X'): return Command::quit;
    case menu_item::block_begin: case function_key(2): return Command::begin_block;
    case menu_item::block_end: case function_key(3): return Command::end_block;
    case menu_item::block_copy_buffer: case function_key(4): return Command::copy_block;
    case menu_item::block_paste: case function_key(5): return Command::paste;
    case menu_item::block_write: case function_key(6): return Command::block_write;
    case menu_item::block_sort: case function_key(7): return Command::sort;
    case menu_item::block_print: case function_key(8): return Command::print_block;
    case menu_item::block_align: case function_key(9): return Command::align;
    case menu_item::block_unmark: case function_key(10): return Command::unmark;
    case menu_item::block_delete: case ctrl_key('D'): return Command::delete_block;
    case menu_item::text_layout: case ctrl_key('L'): return Command::layout;
    case menu_item::text_print: case ctrl_key('P'): return Command::print_text;
    case menu_item::text_centre: case ctrl_key('C'): return Command::centre;
    case menu_item::text_case_flip: case alt_key('X'): return Command::case_flip;
    case menu_item::text_klear: case alt_key('K'): return Command::klear;
    case menu_item::text_status: case ctrl_key('S'): return Command::status;
    case menu_item::tools_goto: case ctrl_key('G'): return Command::goto_page_or_line;
    case menu_item::tools_find: case ctrl_key('F'): return Command::find;
    case menu_item::tools_replace: case ctrl_key('E'): return Command::replace;
    case menu_item::tools_undo: case ctrl_key('U'): return Command::undo;
    case menu_item::tools_cursor_speed: case alt_key('C'): return Command::cursor_speed;
    case menu_item::tools_kolor_flip: case ctrl_key('K'): return Command::kolor_flip;
    case menu_item::tools_eol_toggle: case ctrl_key('O'): return Command::eol_toggle;
    // The seven utilities have no key label, so only their menu indices select them.
    case menu_item::utilities_free_space: return Command::free_space;
    case menu_item::utilities_copy_files: return Command::copy_files;
    case menu_item::utilities_kill_files: return Command::kill_files;
    case menu_item::utilities_rename_file: return Command::rename_file;
    case menu_item::utilities_make_folder: return Command::make_folder;
    case menu_item::utilities_remove_folder: return Command::remove_folder;
    case menu_item::utilities_change_directory: return Command::change_directory;
    // Ctrl+H and Backspace are both ASCII 8; they can be separate labels only because the whole
    // code, scan byte included, is compared.
    case menu_item::help_hidden_cmds: case ctrl_key('H'): return Command::hidden_commands;
    case menu_item::help_dos_cmd_line: case alt_key('D'): return Command::dos_shell;
    case menu_item::help_about: case ctrl_key('A'): return Command::about;
    case keycode::enter: return Command::enter;
    case keycode::up: return Command::cursor_up;
    case keycode::down: return Command::cursor_down;
    case keycode::left: return Command::cursor_left;
    case keycode::right: return Command::cursor_right;
    case keycode::page_up: return Command::page_up;
    case keycode::page_down: return Command::page_down;
    case keycode::ctrl_left: return Command::line_start;
    case keycode::ctrl_right: return Command::line_end;
    case keycode::ctrl_page_up: return Command::word_left;
    case keycode::ctrl_page_down: return Command::word_right;
    case keycode::home: return Command::text_start;
    case keycode::end: return Command::text_end;
    case keycode::ctrl_home: return Command::screen_top;
    case keycode::ctrl_end: return Command::screen_bottom;
    case keycode::backspace: return Command::backspace;
    case keycode::ctrl_backspace: return Command::split_line;
    case keycode::tab: return Command::tab;
    case keycode::shift_tab: return Command::shift_tab;
    case keycode::del: return Command::del;
    // These four lead to a character rather than an action: run_command only sets typed_char for
    // them.
    case alt_key('E'): return Command::emphasis_marker;
    case alt_key('U'): return Command::underline_marker;
    case alt_key('I'): return Command::italics_marker;
    case alt_key('F'): return Command::formfeed;
    default: break;
  }
  // Ctrl+F1..Ctrl+F10 set the marks, Alt+F1..Alt+F10 go to them.
  if (code >= ctrl_function_key(1) && code <= ctrl_function_key(10) && (code & 0xFF) == 0) return Command::set_mark;
  // The codes of neighbouring function keys lie 0x100 apart, so the range alone would also take in
  // codes with a character in the low byte. Those must fail here and stay typing: a code 0x141
  // above Alt+F1 is inside the range, but its low byte is 0x41, so it is typed as 'A'.
  if (code >= alt_function_key(1) && code <= alt_function_key(10) && (code & 0xFF) == 0) return Command::go_to_mark;
  return Command::type;
}

namespace {

// Three commands need the code itself: the two mark commands work out the mark's number from it,
// and type takes its character. The switch has no default, so a compiler that warns about
// unhandled enumerators can point out a command added to the enum but not here.
void run_command(Command command, int32_t code) {
  switch (command) {
    case Command::read: read_command(); break;
    case Command::write: write_command(); break;
    case Command::text_mode_switch: text_mode_command(); break;
    case Command::insert_switch: insert_command(); break;
    case Command::quit: quit_command(); break;
    case Command::begin_block: begin_command(); break;
    case Command::end_block: end_command(); break;
    case Command::copy_block: copy_block(); break;
    case Command::paste: paste_block(); break;
    case Command::block_write: block_write_command(); break;
    case Command::sort: sort_command(); break;
    case Command::print_block: print_block_command(); break;
    case Command::align: align_command(); break;
    case Command::unmark: unmark_command(); break;
    case Command::delete_block: delete_block(); break;
    case Command::layout: layout_dialog(); break;
    case Command::print_text: print_text_command(); break;
    case Command::centre: centre_line(); break;
    case Command::case_flip: case_flip(); break;
    case Command::klear: klear(); break;
    case Command::status: status_command(); break;
    case Command::goto_page_or_line: goto_command(); break;
    case Command::find: find_command(); break;
    case Command::replace: replace_command(); break;
    case Command::undo: undo_command(); break;
    case Command::cursor_speed: cursor_speed_dialog(); break;
    case Command::kolor_flip: kolor_flip(); break;
    case Command::eol_toggle: eol_toggle(); break;
    case Command::free_space: run_utility("dskroom.exe"); break;
    case Command::copy_files: run_utility("dupfile.exe"); break;
    case Command::kill_files: run_utility("zapfile.exe"); break;
    case Command::rename_file: run_utility("newname.exe"); break;
    case Command::make_folder: run_utility("addfold.exe"); break;
    case Command::remove_folder: run_utility("rmfold.exe"); break;
    case Command::change_directory: run_utility("gofold.exe"); break;
    case Command::hidden_commands: show_help_screen(); break;
    case Command::dos_shell: open_command_shell(); break;
    case Command::about: show_about_box(); break;
    case Command::enter: enter_command(); break;
    case Command::cursor_up: cursor_up(); break;
    case Command::cursor_down: cursor_down(); break;
    case Command::cursor_left: cursor_left(); break;
    case Command::cursor_right: cursor_right(); break;
    case Command::page_up: page_up(); break;
    case Command::page_down: page_down(); break;
    case Command::line_start: line_start(); break;
    case Command::line_end: line_end(); break;
    case Command::word_left: word_left(); break;
    case Command::word_right: word_right(); break;
    case Command::text_start: text_start(); break;
    case Command::text_end: text_end(); break;
    case Command::screen_top: screen_top(); break;
    case Command::screen_bottom: screen_bottom(); break;
    case Command::backspace: backspace_command(); break;
    case Command::split_line: split_line(); break;
    case Command::tab: tab_command(); break;
    case Command::shift_tab: shift_tab_command(); break;
    case Command::del: del_command(); break;
    // Each function key adds 0x100, so Ctrl+F3 is 0x200 above Ctrl+F1 and gives 0x200 / 0x100 + 1
    // = 3. The range test in command_for_code keeps the result within 1 to 10.
    case Command::set_mark: set_mark((code - ctrl_function_key(1)) / 0x100 + 1); break;
    case Command::go_to_mark: go_to_mark((code - alt_function_key(1)) / 0x100 + 1); break;
    // 240, 230 and 247 lie within 32 to 255, so dispatch_command inserts them like typed
    // characters. The form feed, 12, is below that range and gets through only by the separate
    // test there.
    case Command::emphasis_marker: typed_char = 240; break;
    case Command::underline_marker: typed_char = 230; break;
    case Command::italics_marker: typed_char = 247; break;
    case Command::formfeed: typed_char = 12; break;
    // Drops the scan byte: 0x1E61 becomes 0x61, which is 'a'. A key without a character has the
    // low byte 0, and nothing is typed.
    case Command::type: typed_char = code & 255; break;
  }
}

}  // namespace

void dispatch_command() {
  // Without this, a command that leaves typed_char alone would insert the character of the
  // dispatch before once more.
  typed_char = 0;
  set_normal_colours();

  // The code is passed by value, so the mark number and the typed character come from the code
  // this dispatch began with, even if command_code changes meanwhile.
  run_command(command_for_code(command_code), command_code);

  // Taken after the command, so cur_line is the line the command ended on, and before
  // type_character, so the copy lacks the new character. While the command runs, this copy has not
  // been made yet, and undo_line can still hold the line saved by the dispatch before.
  undo_line = text_lines.get(cur_line);
  // 0 means nothing to type. Other control values, such as 27, are dropped as well, so an
  // unclaimed key cannot put them into the text here.
  if (typed_char == 12 || (typed_char >= 32 && typed_char <= 255)) type_character(typed_char);
  // Done after both the command and the typing, so a column that either of them left at 80 goes
  // back to 79 before the console cursor is placed.
  if (cur_col > 79) cur_col = 79;
  platform::console_locate(cur_row, cur_col);
  draw_status_line();
}

}  // namespace vellux
