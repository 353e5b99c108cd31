/*
 * Handles typed characters, Enter, the line split and both tabs. Apart from Enter, the commands
 * edit a copy of the line at cur_line, which takes effect once it is set back into text_lines.
 * Typing that brings a line to wrap_length goes through plan_wrap, and its plan is stored only
 * when the whole wrap works out. Enter and the split compare lines_used with max_lines first, so
 * their refusal changes nothing.
 */
#include "edit/typing.hh"

#include <algorithm>
#include <string>

#include "edit/modes.hh"
#include "edit/rows.hh"
#include "edit/wrap.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "text/document.hh"

namespace vellux {

namespace {

constexpr int32_t tab_distance = 8;

// The index in a line of `length` characters before which column `col`
// inserts: a column past the end inserts at the end.
size_t insert_index(int32_t col, size_t length) { return std::min<size_t>(col - 1, length); }

// On the last row cur_row stays and the window scrolls instead; either way the row keeps matching
// a cur_line that the caller has advanced by one.
void one_row_down() {
  if (cur_row < window_last_row)
    ++cur_row;
  else
    scroll_window_up();
}

// The typed line has reached 79 characters: its last word goes to the front
// of the next line and the cursor follows it there.
void wrap_typed_line(const std::string& typed) {
  if (lines_used >= max_lines) {
    // The character stays when the line can hold it; nothing is wrapped.
    if (typed.size() <= static_cast<size_t>(wrap_length)) {
      text_lines.set(cur_line, typed);
      redraw_cursor_line();
      buffer_full_alert();
      show_cursor();
    } else {
      // At 80 characters or more the typed one is dropped, as the stored line was never touched.
      buffer_full_alert();
    }
    return;
  }
  // Planning works on copies, so both refusals below leave text and cursor as they were.
  WrapPlan plan = plan_wrap(typed, cur_line);
  if (plan.outcome == WrapPlan::Outcome::no_break) {
    sound_bell();
    return;
  }
  if (plan.outcome == WrapPlan::Outcome::buffer_full) {
    buffer_full_alert();
    return;
  }

  wrap_text = plan.carried;
  text_lines.set(cur_line, plan.line);
  redraw_cursor_line();
  ++cur_line;
  // The cursor lands just behind the carried text: "wor" gives column 4, nothing carried gives
  // column 1.
  cur_col = static_cast<int32_t>(wrap_text.size()) + 1;
  for (size_t i = 0; i < plan.below.size(); ++i) text_lines.set(cur_line + static_cast<int32_t>(i), plan.below[i]);
  // cur_line has already advanced and holds below[0], so with cur_line 10 and two lines below the
  // last one written is 11.
  lines_used = std::max(lines_used, cur_line + static_cast<int32_t>(plan.below.size()) - 1);
  undo_line = text_lines.get(cur_line);
  one_row_down();
  redraw_cursor_line();
  // Lines further down that took carried words.
  for (int32_t i = 1; i < static_cast<int32_t>(plan.below.size()) && cur_row + i <= window_last_row; ++i)
    draw_row(cur_line + i, cur_row + i);
  show_cursor();
}

}  // namespace

void type_character(int32_t c) {
  std::string line = text_lines.get(cur_line);
  if (c == 12 && !line.empty()) {
    show_alert(Sound::bell, 3, "||Line must be empty |for a formfeed!", 1, "OK!");
    return;
  }
  if (cur_col == text_width - 8) attention_signal();

  const char typed = static_cast<char>(c);
  // Overwriting past the end has no character to replace, so it inserts too.
  if (insert_mode || cur_col > static_cast<int32_t>(line.size()))
    line.insert(insert_index(cur_col, line.size()), 1, typed);
  else
    line[cur_col - 1] = typed;

  if (line.size() < static_cast<size_t>(wrap_length)) {
    text_lines.set(cur_line, line);
    ++cur_col;
    if (text_width < cur_col) text_width = cur_col;
    redraw_cursor_line();
    show_cursor();
    return;
  }
  wrap_typed_line(line);
}

void enter_command() {
  if (lines_used >= max_lines) {
    buffer_full_alert();
    return;
  }
  redraw_cursor_line();
  ++cur_line;
  lines_used = std::max(lines_used, cur_line);
  cur_col = 1;
  one_row_down();
  redraw_cursor_line();
  show_cursor();
}

void split_line() {
  if (lines_used >= max_lines) {
    buffer_full_alert();
    return;
  }
  // Taken before anything moves; each scroll below is passed on to it through rows_moved_down.
  RowColours shown = row_colours();
  std::string line = text_lines.get(cur_line);
  const bool at_start = cur_col == 1;
  if (!at_start) {
    // Column 5 of "abcdefg" keeps "abcd" and sends "efg" down; past the end an empty line goes in.
    const size_t at = insert_index(cur_col, line.size());
    wrap_text = line.substr(at);
    line.resize(at);
    text_lines.set(cur_line, line);
    redraw_cursor_line();
    if (cur_row < window_last_row) {
      scroll_window_down(cur_row + 1);
      rows_moved_down(shown, cur_row + 1);
    }
  } else {
    toggle_cursor();
    scroll_window_down(cur_row);
    rows_moved_down(shown, cur_row);
    wrap_text = line;
    text_lines.set(cur_line, "");
  }
  lines_inserted(cur_line + 1, 1);
  insert_line_at(cur_line + 1, wrap_text);
  // The new line is drawn in the colours it has once the block has moved.
  if (at_start)
    draw_empty_row(shown, cur_line, cur_row);
  else if (cur_row < window_last_row)
    draw_row(shown, cur_line + 1, cur_row + 1);
  recolour_rows(shown);
  show_cursor();
}

void shift_tab_command() {
  std::string line = text_lines.get(cur_line);
  // The cursor stays put, and the line may grow to exactly 79 characters without a wrap.
  if (line.size() < static_cast<size_t>(wrap_length)) {
    line.insert(insert_index(cur_col, line.size()), 1, ' ');
    text_lines.set(cur_line, line);
  } else {
    sound_bell();
  }
  redraw_cursor_line();
  show_cursor();
}

void tab_command() {
  std::string line = text_lines.get(cur_line);
  const int32_t len = static_cast<int32_t>(line.size());
  // Stops are the multiples of 8: column 1 moves 7 to 8, column 8 moves 8 to 16.
  int32_t n = tab_distance - cur_col % tab_distance;
  if (cur_col < len) {
    if (insert_mode && len + n < wrap_length) {
      line.insert(insert_index(cur_col, line.size()), n, ' ');
      cur_col += n;
    } else {
      // Overwriting, or lacking room to insert, only moves the cursor, at most to just behind the
      // text.
      cur_col += n;
      if (cur_col > len) cur_col = len + 1;
    }
  } else {
    // Appending stops at 79 characters: length and column 72 ask for 8 spaces but get 7, and a
    // full line gets none.
    if (len + n >= wrap_length + 1) n = std::max(wrap_length - len, 0);
    line.append(n, ' ');
    cur_col += n;
  }
  text_lines.set(cur_line, line);
  redraw_cursor_line();
  show_cursor();
}

}  // namespace vellux
