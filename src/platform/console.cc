/*
 * Keeps one output position, a row and a column counted from 1, and writes text there either into
 * the text screen's character and attribute arrays or as pixels through draw_text. The current
 * video mode is looked up for each character and each line feed, so both paths share the same
 * position. console_write moves the position and leaves scrolling at the last row to line_feed.
 */
#include "platform/console.hh"

#include <algorithm>
#include <cstring>

#include "platform/screen.hh"
#include "platform/sound.hh"

namespace vellux::platform {

namespace {

int row = 1;
int column = 1;
int (*window_background)() = nullptr;

bool on_text_screen() { return video_mode() == mode_text; }

void line_feed() {
  const int rows = on_text_screen() ? text_rows : console_rows;
  if (row < rows) {
    ++row;
  } else if (on_text_screen()) {
    // The rows overlap, hence memmove: rows 2 to 25 move up one, then row 25 is blanked in light
    // grey on black.
    std::memmove(screen.text_chars[0], screen.text_chars[1], sizeof screen.text_chars[0] * (text_rows - 1));
    std::memmove(screen.text_attrs[0], screen.text_attrs[1], sizeof screen.text_attrs[0] * (text_rows - 1));
    std::memset(screen.text_chars[text_rows - 1], ' ', sizeof screen.text_chars[0]);
    std::memset(screen.text_attrs[text_rows - 1], 7, sizeof screen.text_attrs[0]);
    ++screen.generation;
  } else {
    bios_scroll_up(0, 0, console_rows - 1, console_columns - 1, background());
  }
}

// A character in mode 3 goes into the text screen, light grey on black.
void put_text_char(unsigned char c) {
  // console_locate allows rows up to 30 in either mode, so row 28 is held to the last text row,
  // index 24.
  const int r = std::min(row, text_rows) - 1;
  screen.text_chars[r][column - 1] = c;
  screen.text_attrs[r][column - 1] = 7;
  ++screen.generation;
}

}  // namespace

void console_locate(int r, int c) {
  row = std::clamp(r, 1, console_rows);
  column = std::clamp(c, 1, console_columns);
}

int console_row() { return row; }
int console_column() { return column; }

void console_write(std::string_view text) {
  // Cells are 16 pixels high whatever font the caller had set, so that font is put back at the
  // end.
  const int saved_font = font_height();
  set_font_height(16);
  for (unsigned char c : text) {
    switch (c) {
      case 7: bell(); break;
      case 8: column = std::max(1, column - 1); break;
      case 10: line_feed(); break;
      case 13: column = 1; break;
      default: {
        // Row 1, column 1 draws at x 0, y 15, the lowest pixel line of the first cell.
        char one = static_cast<char>(c);
        if (on_text_screen())
          put_text_char(c);
        else
          draw_text((column - 1) * 8, row * 16 - 1, std::string_view(&one, 1));
        // A character in column 80 wraps at once, so column never rests at 81.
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
  clear_screen(window_background ? window_background() : 0);
  row = 1;
  column = 1;
}

void set_console_background(int (*background)()) { window_background = background; }

}  // namespace vellux::platform
