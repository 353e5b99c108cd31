#include "edit/mouse.hh"

#include <algorithm>

#include "edit/cursor.hh"
#include "platform/console.hh"
#include "platform/events.hh"
#include "platform/input.hh"
#include "platform/ui/drag.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "text/block_marks.hh"
#include "text/buffer.hh"

namespace vellux {

namespace {

constexpr int held_modifiers =
    platform::flag_right_shift | platform::flag_left_shift | platform::flag_ctrl | platform::flag_alt;

// A left press in the text window marks the lines from the press to the
// pixel row above the release, in either direction.
void mark_by_dragging(int x, int y) {
  block_marked = true;
  int dx = 0, dy = 0;
  do {
    platform::drag_rectangle(x, y, dx, dy);
  } while (platform::read_mouse().buttons);
  const int32_t base = cur_line - cur_row;
  block_begin = y / 16 + base + 1;
  block_end = (y + dy - 1) / 16 + base + 1;
  if (block_begin > block_end) std::swap(block_begin, block_end);
  if (block_end > lines_used) block_end = lines_used;
  // A release above the window counts rows that show no line: the block
  // starts at line 1 at the earliest. A press below the text marks nothing.
  if (block_begin < 1) block_begin = 1;
  if (block_begin > block_end) unmark_block();
}

// The right button (or the left after marking) puts the cursor on the
// clicked line, never past the last one, in the column under the pointer.
void place_cursor(int y) {
  redraw_cursor_line();
  int32_t d = y / 16 + 1 - cur_row;
  d = std::min(d, lines_used - cur_line);
  cur_line += d;
  cur_row += d;
  cur_col = platform::read_mouse().x / 8 + 1;
  normalise_cursor();
  undo_line = text_lines.get(cur_line);
  platform::console_locate(cur_row, cur_col);
  redraw_cursor_line();
  toggle_cursor();
}

}  // namespace

void mouse_button_handler() {
  const platform::MouseReading m = platform::event_mouse_reading();
  if ((m.shift & held_modifiers) && m.buttons) {
    // Shift, Ctrl or Alt: the top and bottom rows scroll line by line.
    if (m.y >= 19 && m.y < 48) cursor_up();
    if (m.y >= 480 - 32) cursor_down();
    // The undo copy follows the cursor to its new line, as after a key.
    undo_line = text_lines.get(cur_line);
  } else {
    if (m.buttons == 1) {
      unmark_block();
      if (m.y > 31) mark_by_dragging(m.x, m.y);
      redraw_window();
    }
    if (m.buttons == 1 || m.buttons == 2) {
      if (m.y >= 19 && m.y < 32)
        show_clock();
      else if (m.y > 31)
        place_cursor(m.y);
    }
  }
  draw_status_line();
}

}  // namespace vellux
