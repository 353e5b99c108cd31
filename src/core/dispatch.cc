#include "core/dispatch.hh"

#include "blocks/blocks.hh"
#include "core/startup.hh"
#include "files/files.hh"
#include "platform/console.hh"
#include "print/print.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "text/cursor.hh"
#include "text/modes.hh"
#include "text/typing.hh"
#include "tools/about.hh"
#include "tools/settings.hh"
#include "tools/tools.hh"

namespace vellux {

int32_t command_code = 0;

Command command_for_code(int32_t code) {
  switch (code) {
    case 1: case 0x1312: return Command::read;
    case 2: case 0x1117: return Command::write;
    case 4: case 0x1414: return Command::text_mode_switch;
    case 5: case 0x5200: return Command::insert_switch;
    case 7: case 54: case 0x011B: case 0x1011: case 0x2D18: return Command::quit;
    case 10: case 0x3C00: return Command::begin_block;
    case 11: case 0x3D00: return Command::end_block;
    case 12: case 0x3E00: return Command::copy_block;
    case 13: case 0x3F00: return Command::paste;
    case 14: case 0x4000: return Command::block_write;
    case 15: case 0x4100: return Command::sort;
    case 16: case 0x4200: return Command::print_block;
    case 17: case 0x4300: return Command::align;
    case 18: case 0x4400: return Command::unmark;
    case 20: case 0x2004: return Command::delete_block;
    case 23: case 0x260C: return Command::layout;
    case 24: case 0x1910: return Command::print_text;
    case 25: case 0x2E03: return Command::centre;
    case 26: case 0x2D00: return Command::case_flip;
    case 27: case 0x2500: return Command::klear;
    case 28: case 0x1F13: return Command::status;
    case 31: case 0x2207: return Command::goto_page_or_line;
    case 32: case 0x2106: return Command::find;
    case 33: case 0x1205: return Command::replace;
    case 34: case 0x1615: return Command::undo;
    case 35: case 0x2E00: return Command::cursor_speed;
    case 36: case 0x250B: return Command::kolor_flip;
    case 37: case 0x180F: return Command::eol_toggle;
    case 40: return Command::free_space;
    case 41: return Command::copy_files;
    case 42: return Command::kill_files;
    case 43: return Command::rename_file;
    case 44: return Command::make_folder;
    case 45: return Command::remove_folder;
    case 46: return Command::change_directory;
    case 49: case 0x2308: return Command::hidden_commands;
    case 50: case 0x2000: return Command::dos_shell;
    case 52: case 0x1E01: return Command::about;
    case 0x1C0D: return Command::enter;
    case 0x4800: return Command::cursor_up;
    case 0x5000: return Command::cursor_down;
    case 0x4B00: return Command::cursor_left;
    case 0x4D00: return Command::cursor_right;
    case 0x4900: return Command::page_up;
    case 0x5100: return Command::page_down;
    case 0x7300: return Command::line_start;
    case 0x7400: return Command::line_end;
    case 0x8400: return Command::word_left;
    case 0x7600: return Command::word_right;
    case 0x4700: return Command::text_start;
    case 0x4F00: return Command::text_end;
    case 0x7700: return Command::screen_top;
    case 0x7500: return Command::screen_bottom;
    case 0x0E08: return Command::backspace;
    case 0x0E7F: return Command::split_line;
    case 0x0F09: return Command::tab;
    case 0x0F00: return Command::shift_tab;
    case 0x5300: return Command::del;
    case 0x1200: return Command::emphasis_marker;
    case 0x1600: return Command::underline_marker;
    case 0x1700: return Command::italics_marker;
    case 0x2100: return Command::formfeed;
    default: break;
  }
  // Ctrl+F1..Ctrl+F10 and Alt+F1..Alt+F10, in steps of 100h.
  if (code >= 0x5E00 && code <= 0x6700 && (code & 0xFF) == 0) return Command::set_mark;
  if (code >= 0x6800 && code <= 0x7100 && (code & 0xFF) == 0) return Command::go_to_mark;
  return Command::type;
}

namespace {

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
    case Command::set_mark: set_mark((code - 0x5E00) / 0x100 + 1); break;
    case Command::go_to_mark: go_to_mark((code - 0x6800) / 0x100 + 1); break;
    case Command::emphasis_marker: typed_char = 240; break;
    case Command::underline_marker: typed_char = 230; break;
    case Command::italics_marker: typed_char = 247; break;
    case Command::formfeed: typed_char = 12; break;
    case Command::type: typed_char = code & 255; break;
  }
}

}  // namespace

void dispatch_command() {
  typed_char = 0;
  set_normal_colours();

  run_command(command_for_code(command_code), command_code);

  undo_line = text_lines.get(cur_line);
  if (typed_char == 12 || (typed_char >= 32 && typed_char <= 255)) type_character(typed_char);
  if (cur_col > 79) cur_col = 79;
  platform::console_locate(cur_row, cur_col);
  draw_status_line();
}

}  // namespace vellux
