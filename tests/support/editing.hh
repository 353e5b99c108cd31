// Editing fixtures: texts that mark the cursor with '|', and keys pressed one
// at a time with the text window checked after each against a full redraw of
// the same state.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "edit/modes.hh"
#include "platform/console.hh"
#include "platform/screen.hh"
#include "print/layout.hh"
#include "screen/window.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux::test {

constexpr char cursor_mark = '|';

// The text with the cursor at the '|' (line 1, column 1 when none is marked),
// shown on `row` (0: the line's natural row below line 1, at most 30), the
// window drawn and the log cleared.
inline void show_text(std::vector<std::string> lines, int row = 0) {
  int line = 1, col = 1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t at = lines[i].find(cursor_mark);
    if (at == std::string::npos) continue;
    lines[i].erase(at, 1);
    line = static_cast<int>(i) + 1;
    col = static_cast<int>(at) + 1;
  }
  set_text(lines);
  cur_line = line;
  cur_col = col;
  cur_row = row ? row : std::min(line + 2, window_last_row);
  redraw_window();
  clear_log();
}

// The text with '|' at the cursor; a cursor past the end of its line stands
// after spaces.
inline std::vector<std::string> marked_text() {
  std::vector<std::string> lines = text();
  std::string& line = lines[cur_line - 1];
  if (static_cast<int>(line.size()) < cur_col - 1) line.resize(cur_col - 1, ' ');
  line.insert(cur_col - 1, 1, cursor_mark);
  return lines;
}

// Every row of the text window (3..30) shows what redraw_window draws for the
// present state, the cursor included; a row of a line of the text may instead
// show what the cursor-line redraw draws (the end-of-line marker on an empty
// line). The screen is left as it was.
inline ::testing::AssertionResult window_matches_redraw() {
  auto& pixels = platform::screen.pixels;
  std::vector<unsigned char> actual = screen_pixels();
  redraw_window();
  std::vector<unsigned char> full = screen_pixels();
  const int32_t top = top_line();
  for (int32_t row = window_first_row; row <= window_last_row; ++row)
    if (top + row - window_first_row <= lines_used) draw_line_on_row(top + row - window_first_row, row);
  toggle_cursor();
  std::vector<unsigned char> single = screen_pixels();
  std::memcpy(pixels, actual.data(), actual.size());
  platform::console_locate(cur_row, cur_col);

  const int width = platform::screen_width;
  for (int32_t row = window_first_row; row <= window_last_row; ++row) {
    const size_t from = static_cast<size_t>((row - 1) * 16) * width, to = from + 16u * width;
    auto same = [&](const std::vector<unsigned char>& want) {
      return std::equal(actual.begin() + from, actual.begin() + to, want.begin() + from);
    };
    const bool text_row = top + row - window_first_row <= lines_used;
    if (same(full) || (text_row && same(single))) continue;
    std::ostringstream why;
    why << "row " << row << " (line " << top + row - window_first_row << ", cursor at line " << cur_line
        << " row " << cur_row << " column " << cur_col << ") differs from a full redraw: ";
    for (size_t i = from; i < to; ++i)
      if (actual[i] != full[i]) {
        why << "pixel " << (i % width) << "," << (i / width) << " is " << int(actual[i]) << ", not "
            << int(full[i]);
        break;
      }
    return ::testing::AssertionFailure() << why.str();
  }
  return ::testing::AssertionSuccess();
}

// Names the cases of a table by their `name`.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// Presses the keys one at a time (names as for press), checking the window
// after each.
inline void press_checked(const std::string& keys) {
  std::istringstream in(keys);
  for (std::string key; in >> key;) {
    press(key);
    EXPECT_TRUE(window_matches_redraw()) << "after " << key;
  }
}

// One row of an editing table: the text before and after with '|' at the
// cursor, the keys, the bells, and the settings the case needs.
struct EditCase {
  const char* name;
  std::vector<std::string> before;
  const char* keys;
  std::vector<std::string> after;
  int bells = 0;
  bool insert = false;  // insert_mode
  int width = 79;       // text_width
  int row = 0;          // cur_row before, 0 for the line's natural row
};

inline void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

// Runs a case from a fresh editor (alerts are answered by Enter), checking the
// window after every key, the text, the cursor, the bells and the limits that
// hold between commands.
inline void run_edit_case(const EditCase& c) {
  fresh_editor("key enter\nkey enter\nkey enter\n");
  insert_mode = c.insert;
  text_width = c.width;
  show_text(c.before, c.row);
  press_checked(c.keys);
  EXPECT_EQ(marked_text(), c.after);
  EXPECT_EQ(events("bell").size(), static_cast<size_t>(c.bells));
  for (int32_t n = 1; n <= lines_used; ++n) EXPECT_LE(text_lines.length(n), 79) << "line " << n;
  EXPECT_LE(cur_col, 79);
  EXPECT_GE(cur_row, window_first_row);
  EXPECT_LE(cur_row, std::min(cur_line + 2, window_last_row));
}

}  // namespace vellux::test
