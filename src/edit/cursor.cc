/*
 * Moves the cursor by changing cur_line, cur_col and cur_row together, so that the row on the
 * screen keeps matching the line in the text. Single steps take the cursor off its old row first,
 * change the position, scroll if the row would leave the window, and close with finish_move. Page
 * and text jumps set the position and redraw the whole window instead. The clamps bring a position
 * back into range after larger changes.
 */
#include "edit/cursor.hh"

#include <algorithm>

#include "edit/rows.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

namespace {

int32_t line_length() { return text_lines.length(cur_line); }

// The character at column p of the current line; 0 outside it, which is not
// a space.
char char_at(int32_t p) {
  std::string_view line = text_lines.view(cur_line);
  return p >= 1 && p <= static_cast<int32_t>(line.size()) ? line[p - 1] : '\0';
}

// The column after the last character, as far as the cursor can stand: a
// line of 79 characters ends on its last column.
int32_t end_column() { return std::min(line_length() + 1, text_columns); }

// The usual close of a movement key: the row drawn again (the cursor goes
// with it), the column held within the line, the cursor drawn.
void finish_move() {
  redraw_cursor_line();
  clamp_col();
  show_cursor();
}

// The caller must have moved cur_line already: on the first window row the cursor stays put and
// the text scrolls, with the colours taken from the new line.
void line_up_one_row() {
  if (cur_row > window_first_row) {
    --cur_row;
  } else {
    set_line_colours(cur_line);
    scroll_window_down();
  }
}

void line_down_one_row() {
  if (cur_row < window_last_row)
    ++cur_row;
  else
    scroll_window_up();
}

}  // namespace

void clamp_line() {
  if (cur_line < 1) cur_line = 1;
  if (cur_line > lines_used) cur_line = lines_used;
}

void clamp_row() {
  if (cur_row < window_first_row) cur_row = window_first_row;
  if (cur_row > window_last_row) cur_row = window_last_row;
  if (cur_row > cur_line + window_first_row - 1) cur_row = cur_line + window_first_row - 1;
}

void clamp_col() {
  const int32_t length = text_lines.length(cur_line);
  if (length < cur_col) cur_col = length + 1;
}

// The line goes first, because the row and column limits are both worked out from cur_line.
void normalise_cursor() {
  clamp_line();
  clamp_row();
  clamp_col();
}

void cursor_up() {
  if (cur_line == 1) {
    sound_bell();
    return;
  }
  toggle_cursor();
  --cur_line;
  line_up_one_row();
  finish_move();
}

void cursor_down() {
  if (cur_line == lines_used) {
    sound_bell();
    return;
  }
  toggle_cursor();
  ++cur_line;
  line_down_one_row();
  finish_move();
}

// The old row is redrawn while cur_line still names it. The new row is left to the caller, which
// ends with finish_move.
void to_previous_line_end() {
  if (cur_line == 1) {
    sound_bell();
    return;
  }
  redraw_cursor_line();
  --cur_line;
  cur_col = line_length() + 1;
  line_up_one_row();
}

void to_next_line_start() {
  if (cur_line == lines_used) {
    sound_bell();
    return;
  }
  redraw_cursor_line();
  ++cur_line;
  cur_col = 1;
  line_down_one_row();
}

void cursor_left() {
  if (cur_col > 1)
    --cur_col;
  else
    to_previous_line_end();
  finish_move();
}

void cursor_right() {
  if (cur_col < end_column())
    ++cur_col;
  else
    to_next_line_start();
  finish_move();
}

void line_start() {
  cur_col = 1;
  finish_move();
}

void line_end() {
  cur_col = line_length() + 1;
  finish_move();
}

void word_left() {
  if (cur_col == 1) {
    to_previous_line_end();
  } else {
    // Stops on a character that follows a space: in "one two", column 7 goes to 5, and 5 goes to
    // 1.
    int32_t p = cur_col - 1;
    while (p > 1 && !(char_at(p) != ' ' && char_at(p - 1) == ' ')) --p;
    cur_col = std::max(p, 1);
  }
  finish_move();
}

void word_right() {
  const int32_t e = end_column();
  if (cur_col >= e) {
    to_next_line_start();
  } else {
    // In "one two", column 1 goes to 5, then to 8, the end column; the next press moves to the
    // following line.
    int32_t p = cur_col + 1;
    while (p < e && !(char_at(p - 1) == ' ' && char_at(p) != ' ')) ++p;
    cur_col = p;
  }
  finish_move();
}

void page_up() {
  if (cur_line > 22) {
    cur_line -= window_rows;
    normalise_cursor();
  } else {
    sound_bell();
    cur_line = 1;
    cur_col = 1;
    cur_row = window_first_row;
  }
  if (cur_col > text_columns) cur_col = text_columns;
  redraw_window();
}

void page_down() {
  if (cur_line < lines_used - window_rows) {
    cur_line += window_rows;
    normalise_cursor();
  } else {
    sound_bell();
    cur_line = lines_used;
    cur_col = 1;
    // Can fall outside the window, even below zero in a short text; clamp_row pulls it to the
    // nearest row allowed.
    cur_row = lines_used - window_rows;
    clamp_row();
  }
  if (cur_col > text_columns) cur_col = text_columns;
  redraw_window();
}

void text_start() {
  cur_col = 1;
  cur_row = window_first_row;
  cur_line = 1;
  redraw_window();
}

void text_end() {
  cur_line = lines_used;
  cur_col = 1;
  // A text of two lines gives row 2, above the window, which clamp_row moves to row 3.
  cur_row = std::min(lines_used, window_last_row);
  clamp_row();
  redraw_window();
}

void screen_top() {
  redraw_cursor_line();
  cur_line = top_line();
  clamp_line();
  cur_col = 1;
  cur_row = window_first_row;
  show_cursor();
}

void screen_bottom() {
  toggle_cursor();
  const int32_t t = top_line();
  cur_line = t + window_rows - 1;
  clamp_line();
  cur_col = 1;
  cur_row = cur_line - t + window_first_row;
  show_cursor();
}

}  // namespace vellux
