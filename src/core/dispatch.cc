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

namespace {

// The command table. Menu items are their entry indices; keys are BIOS codes.
// Returns false when no command claims the code.
bool run_command(int32_t code) {
  switch (code) {
    case 1: case 0x1312: read_command(); break;
    case 2: case 0x1117: write_command(); break;
    case 4: case 0x1414: text_mode_command(); break;
    case 5: case 0x5200: insert_command(); break;
    case 7: case 54: case 0x011B: case 0x1011: case 0x2D18: quit_command(); break;
    case 10: case 0x3C00: begin_command(); break;
    case 11: case 0x3D00: end_command(); break;
    case 12: case 0x3E00: copy_block(); break;
    case 13: case 0x3F00: paste_block(); break;
    case 14: case 0x4000: block_write_command(); break;
    case 15: case 0x4100: sort_command(); break;
    case 16: case 0x4200: print_block_command(); break;
    case 17: case 0x4300: align_command(); break;
    case 18: case 0x4400: unmark_command(); break;
    case 20: case 0x2004: delete_block(); break;
    case 23: case 0x260C: layout_dialog(); break;
    case 24: case 0x1910: print_text_command(); break;
    case 25: case 0x2E03: centre_line(); break;
    case 26: case 0x2D00: case_flip(); break;
    case 27: case 0x2500: klear(); break;
    case 28: case 0x1F13: status_command(); break;
    case 31: case 0x2207: goto_command(); break;
    case 32: case 0x2106: find_command(); break;
    case 33: case 0x1205: replace_command(); break;
    case 34: case 0x1615: undo_command(); break;
    case 35: case 0x2E00: cursor_speed_dialog(); break;
    case 36: case 0x250B: kolor_flip(); break;
    case 37: case 0x180F: eol_toggle(); break;
    case 40: run_utility("dskroom.exe"); break;
    case 41: run_utility("dupfile.exe"); break;
    case 42: run_utility("zapfile.exe"); break;
    case 43: run_utility("newname.exe"); break;
    case 44: run_utility("addfold.exe"); break;
    case 45: run_utility("rmfold.exe"); break;
    case 46: run_utility("gofold.exe"); break;
    case 49: case 0x2308: show_help_screen(); break;
    case 50: case 0x2000: open_command_shell(); break;
    case 52: case 0x1E01: show_about_box(); break;
    case 0x1C0D: enter_command(); break;
    case 0x4800: cursor_up(); break;
    case 0x5000: cursor_down(); break;
    case 0x4B00: cursor_left(); break;
    case 0x4D00: cursor_right(); break;
    case 0x4900: page_up(); break;
    case 0x5100: page_down(); break;
    case 0x7300: line_start(); break;
    case 0x7400: line_end(); break;
    case 0x8400: word_left(); break;
    case 0x7600: word_right(); break;
    case 0x4700: text_start(); break;
    case 0x4F00: text_end(); break;
    case 0x7700: screen_top(); break;
    case 0x7500: screen_bottom(); break;
    case 0x0E08: backspace_command(); break;
    case 0x0E7F: split_line(); break;
    case 0x0F09: tab_command(); break;
    case 0x0F00: shift_tab_command(); break;
    case 0x5300: del_command(); break;
    case 0x1200: typed_char = 240; break;  // emphasis marker
    case 0x1600: typed_char = 230; break;  // underline marker
    case 0x1700: typed_char = 247; break;  // italics marker
    case 0x2100: typed_char = 12; break;   // forced formfeed
    default:
      if (code >= 0x5E00 && code <= 0x6700 && (code & 0xFF) == 0) {
        set_mark((code - 0x5E00) / 0x100 + 1);
      } else if (code >= 0x6800 && code <= 0x7100 && (code & 0xFF) == 0) {
        go_to_mark((code - 0x6800) / 0x100 + 1);
      } else {
        return false;
      }
  }
  return true;
}

}  // namespace

void dispatch_command() {
  typed_char = 0;
  set_normal_colours();

  if (!run_command(command_code)) typed_char = command_code & 255;

  undo_line = text_lines.get(cur_line);
  if (typed_char == 12 || (typed_char >= 32 && typed_char <= 255)) type_character(typed_char);
  if (cur_col > 79) cur_col = 79;
  platform::console_locate(cur_row, cur_col);
  draw_status_line();
}

}  // namespace vellux
