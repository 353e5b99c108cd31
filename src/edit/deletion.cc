// Backspace and Del, the removal of empty lines and the two joins.
#include <string>

#include "edit/rows.hh"
#include "edit/typing.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "text/document.hh"

namespace vellux {

namespace {

constexpr int32_t join_limit = 80;  // joins need text_width below this

// The previous line takes as much of the current line as its room allows,
// broken at a space (the space is dropped); the room is measured against
// text_width. Without room or a break nothing happens, without a bell.
void join_previous_line() {
  const std::string line = text_lines.get(cur_line);
  const std::string previous = text_lines.get(cur_line - 1);
  const int32_t room = text_width - static_cast<int32_t>(previous.size());
  if (text_width >= join_limit || room <= 0) return;

  std::string carried, rest;
  if (static_cast<int32_t>(line.size()) <= room) {
    carried = line;
  } else {
    int32_t k = room;
    while (k >= 1 && line[k - 1] != ' ') --k;
    if (k < 1) return;
    carried = line.substr(0, k - 1);
    rest = line.substr(k);
  }

  RowColours shown = row_colours();
  toggle_cursor();
  const int32_t old_row = cur_row;
  --cur_line;
  cur_col = static_cast<int32_t>(previous.size()) + 1;
  text_lines.set(cur_line, previous + carried);
  text_lines.set(cur_line + 1, rest);
  const bool removed = rest.empty();
  if (removed) {
    lines_deleted(cur_line + 1, 1);
    delete_line_at(cur_line + 1);
    cur_col = 1;
  }
  wrap_text.clear();

  if (old_row > window_first_row) {
    cur_row = old_row - 1;
    if (removed) {
      scroll_window_up(old_row);
      rows_moved_up(shown, old_row);
      draw_row(shown, top_line() + window_rows - 1, window_last_row);
    } else {
      draw_row(shown, cur_line + 1, old_row);
    }
  } else if (!removed) {
    // The joined line takes row 3 and the remainder comes below it.
    scroll_window_down(window_first_row);
    rows_moved_down(shown, window_first_row);
    draw_row(shown, cur_line + 1, window_first_row + 1);
  }
  draw_row(shown, cur_line, cur_row);
  recolour_rows(shown);
  show_cursor();
}

}  // namespace

void draw_revealed_line() { draw_row(cur_line + 31 - cur_row, window_last_row); }

void delete_empty_line() {
  RowColours shown = row_colours();
  scroll_window_up(cur_row);
  rows_moved_up(shown, cur_row);
  draw_revealed_line();
  note_row(shown, cur_line + 31 - cur_row, window_last_row);
  delete_line_at(cur_line);
  cur_col = 1;
  // The block follows its lines, as after every other removal.
  lines_deleted(cur_line, 1);
  recolour_rows(shown);
}

void backspace_command() {
  std::string line = text_lines.get(cur_line);
  if (cur_col > 1) {
    if (cur_col - 1 <= static_cast<int32_t>(line.size())) {
      line.erase(cur_col - 2, 1);
      text_lines.set(cur_line, line);
    }
    --cur_col;
    redraw_cursor_line();
    show_cursor();
  } else if (cur_line == 1) {
    sound_bell();
  } else if (line.empty() && cur_line < lines_used) {
    delete_empty_line();
    redraw_cursor_line();
    show_cursor();
  } else {
    join_previous_line();
  }
}

void join_next_line() {
  if (cur_line == lines_used || text_width >= join_limit) {
    sound_bell();
    return;
  }
  const std::string line = text_lines.get(cur_line);
  const std::string next = text_lines.get(cur_line + 1);
  const int32_t room = 79 - static_cast<int32_t>(line.size());
  if (room <= 0) {
    sound_bell();
    return;
  }
  size_t take = next.size();
  if (static_cast<int32_t>(next.size()) > room) {
    int32_t k = room;
    while (k >= 1 && next[k - 1] != ' ') --k;
    if (k < 1) return;
    take = static_cast<size_t>(k);  // the space at k goes with the carried text
  }
  text_lines.set(cur_line, line + next.substr(0, take));
  text_lines.set(cur_line + 1, next.substr(take));
  if (take == next.size()) {
    lines_deleted(cur_line + 1, 1);
    delete_line_at(cur_line + 1);
  }
}

void del_command() {
  std::string line = text_lines.get(cur_line);
  if (line.empty() && cur_line < lines_used) {
    delete_empty_line();
    redraw_cursor_line();
    show_cursor();
  } else if (static_cast<int32_t>(line.size()) < cur_col) {
    join_next_line();
    if (cur_col > text_columns) cur_col = text_columns;
    redraw_window();
  } else {
    line.erase(cur_col - 1, 1);
    text_lines.set(cur_line, line);
    redraw_cursor_line();
    show_cursor();
  }
}

}  // namespace vellux
