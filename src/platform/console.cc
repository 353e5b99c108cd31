#include "platform/console.hh"

#include <algorithm>

#include "platform/screen.hh"
#include "platform/sound.hh"
#include "platform/ui_colours.hh"

namespace vellux::platform {

namespace {

int row = 1;
int column = 1;

void line_feed() {
  if (row < console_rows) {
    ++row;
  } else {
    bios_scroll_up(0, 0, console_rows - 1, console_columns - 1, background());
  }
}

}  // namespace

void console_locate(int r, int c) {
  row = std::clamp(r, 1, console_rows);
  column = std::clamp(c, 1, console_columns);
}

int console_row() { return row; }
int console_column() { return column; }

void console_write(std::string_view text) {
  const int saved_font = font_height();
  set_font_height(16);
  for (unsigned char c : text) {
    switch (c) {
      case 7: bell(); break;
      case 8: column = std::max(1, column - 1); break;
      case 10: line_feed(); break;
      case 13: column = 1; break;
      default: {
        char one = static_cast<char>(c);
        draw_text((column - 1) * 8, row * 16 - 1, std::string_view(&one, 1));
        if (++column > console_columns) {
          column = 1;
          line_feed();
        }
      }
    }
  }
  set_font_height(saved_font);
}

void console_newline() { console_write("\r\n"); }

void console_clear() {
  clear_screen(ui_colour_table[6].bg);
  row = 1;
  column = 1;
}

}  // namespace vellux::platform
