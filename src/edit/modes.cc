/*
 * Switches the modes, restores the current line from the single copy in undo_line, and jumps to
 * stored line numbers. Undo leaves that copy unchanged, so repeating it gives the same line.
 */
#include "edit/modes.hh"

#include <algorithm>

#include "edit/rows.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

int32_t line_marks[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr int32_t mark_row = 15;  // a mark's line is shown on this row, or higher near the top

bool valid_mark(int k) { return k >= 1 && k <= 10; }

}  // namespace

void undo_command() {
  if (lines_used <= 1) {
    show_alert(Sound::bell, 1, "||Nothing to Undo!", 1, "_Abort");
    return;
  }
  text_lines.set(cur_line, undo_line);
  redraw_cursor_line();
  show_cursor();
}

void text_mode_command() { text_mode = !text_mode; }

void insert_command() {
  insert_mode = !insert_mode;
  redraw_cursor_line();
  show_cursor();
}

void set_mark(int k) {
  if (valid_mark(k)) line_marks[k] = cur_line;
}

void go_to_mark(int k) {
  if (!valid_mark(k)) return;
  // A mark keeps a number, not a line, so after deletions it may lie past the end; it then leads
  // to the last line.
  cur_line = std::clamp(line_marks[k], 1, lines_used);
  goto_mark_line();
}

void goto_mark_line() {
  cur_col = 1;
  cur_row = cur_line < mark_row ? cur_line + 2 : mark_row;
  redraw_window();
}

}  // namespace vellux
