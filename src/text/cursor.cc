/*
 * Brings the shared cursor line, row and column back within the text and screen.
 */
#include "text/cursor.hh"

#include "text/buffer.hh"

namespace vellux {

void clamp_line() {
  if (cur_line < 1) cur_line = 1;
  if (cur_line > lines_used) cur_line = lines_used;
}

void clamp_row() {
  if (cur_row < 3) cur_row = 3;
  if (cur_row > 30) cur_row = 30;
  if (cur_row > cur_line + 2) cur_row = cur_line + 2;
}

void clamp_col() {
  const int32_t length = text_lines.length(cur_line);
  // At length 5, column 9 becomes 6, just past the text.
  if (length < cur_col) cur_col = length + 1;
}

void normalise_cursor() {
  // The line goes first, as both later limits depend on cur_line.
  clamp_line();
  clamp_row();
  clamp_col();
}

// The moves come with the editing keys.
void cursor_up() {}
void cursor_down() {}
void to_previous_line_end() {}
void to_next_line_start() {}
void cursor_left() {}
void cursor_right() {}
void line_start() {}
void line_end() {}
void word_left() {}
void word_right() {}
void page_up() {}
void page_down() {}
void text_start() {}
void text_end() {}
void screen_top() {}
void screen_bottom() {}

}  // namespace vellux
