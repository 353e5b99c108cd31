// Cursor movement and scrolling: every key of the table, the bells at the ends
// of the text, and the window after each key equal to a full redraw.
#include <gtest/gtest.h>

#include "support/editing.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/settings.hh"

namespace vellux {
namespace {

using test::marked_text;
using test::press_checked;
using test::show_text;

// Runs cursor keys against small texts and compares where the cursor ends, how often the bell
// rings and which part of the text the window shows. One table writes the cursor as a '|' inside
// the text, so that a single comparison covers text and position. A second table uses numbered
// lines and gives the line, column and screen row as numbers, since there the scrolling matters.
// Two single tests at the end look at drawn rows and at a text that shrinks and grows.
const std::string forty = "The quick brown fox jumps over the lazy";    // 39 characters
const std::string full_line = std::string(70, 'f') + " ninechar";      // 79 characters

struct MoveCase {
  const char* name;
  std::vector<std::string> before;  // '|' marks the cursor
  const char* keys;
  std::vector<std::string> after;   // the same text, '|' where the cursor ends
  int bells = 0;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, CursorEndsWhereExpected) {
  const MoveCase& c = GetParam();
  test::fresh_editor();
  show_text(c.before);
  press_checked(c.keys);
  EXPECT_EQ(marked_text(), c.after);
  EXPECT_EQ(test::events("bell").size(), static_cast<size_t>(c.bells));
  // Holds even when the key only rang the bell, and must hold again after each change of line.
  EXPECT_EQ(undo_line, text_lines.get(cur_line)) << "the undo copy follows the current line";
}

// Columns count from 1 and stop at 79. In the short line case the cursor starts at column 35,
// drops to 11 behind the ten characters of the next line, and stays at 11 on the way back up. On a
// full line the place behind the last character would be column 80, so the cursor stands on the
// last character instead, and one more step right must still reach the next line.
INSTANTIATE_TEST_SUITE_P(
    Keys, Moves,
    ::testing::Values(
        MoveCase{"UpOnLineOneRings", {"ab|c", "def"}, "up", {"ab|c", "def"}, 1},
        MoveCase{"DownOnTheLastLineRings", {"abc", "d|ef"}, "down", {"abc", "d|ef"}, 1},
        MoveCase{"ShortLineCutsTheColumnAndItStaysCut",
                 {forty.substr(0, 34) + "|" + forty.substr(34), "ten chars."},
                 "down up",
                 {forty.substr(0, 10) + "|" + forty.substr(10), "ten chars."}},
        MoveCase{"RightAtTheEndOfTheTextRings", {"ab|"}, "right", {"ab|"}, 1},
        MoveCase{"LeftAtTheStartOfTheTextRings", {"|ab"}, "left", {"|ab"}, 1},
        MoveCase{"LeftAtColumnOneGoesAfterThePreviousLine", {"abc", "|de"}, "left", {"abc|", "de"}},
        MoveCase{"RightAfterTheLineGoesToTheNextStart", {"abc|", "de"}, "right", {"abc", "|de"}},
        MoveCase{"RightStopsOnceAfterTheLastCharacter", {"a|bc", "de"}, "right right right",
                 {"abc", "|de"}},
        MoveCase{"CtrlLeftAndCtrlRight", {"ab|cd"}, "ctrl+right", {"abcd|"}},
        MoveCase{"CtrlLeft", {"ab|cd"}, "ctrl+left", {"|abcd"}},
        MoveCase{"WordLeftFromInsideAWord", {"alpha beta gam|ma"}, "ctrl+pgup", {"alpha beta |gamma"}},
        MoveCase{"WordLeftFromAWordStart", {"alpha beta |gamma"}, "ctrl+pgup", {"alpha |beta gamma"}},
        MoveCase{"WordLeftInTheFirstWord", {"al|pha beta"}, "ctrl+pgup", {"|alpha beta"}},
        MoveCase{"WordLeftAtColumnOneGoesUp", {"up here", "|alpha"}, "ctrl+pgup", {"up here|", "alpha"}},
        MoveCase{"WordLeftAtTheTextStartRings", {"|alpha"}, "ctrl+pgup", {"|alpha"}, 1},
        MoveCase{"WordRightOverTwoSpaces", {"|alpha  beta"}, "ctrl+pgdn", {"alpha  |beta"}},
        MoveCase{"WordRightInTheLastWord", {"alpha  |beta"}, "ctrl+pgdn", {"alpha  beta|"}},
        MoveCase{"WordRightAtTheEndGoesDown", {"alpha|", "beta"}, "ctrl+pgdn", {"alpha", "|beta"}},
        MoveCase{"WordRightAtTheTextEndRings", {"alpha|"}, "ctrl+pgdn", {"alpha|"}, 1},
        // A line of 79 characters ends on column 79: the cursor can leave it.
        MoveCase{"RightLeavesAFullLine", {full_line.substr(0, 78) + "|" + full_line.substr(78), "x"},
                 "right", {full_line, "|x"}},
        MoveCase{"WordRightLeavesAFullLine", {full_line.substr(0, 71) + "|" + full_line.substr(71), "x"},
                 "ctrl+pgdn ctrl+pgdn", {full_line, "|x"}},
        MoveCase{"LeftOntoAFullLineStandsOnItsLastColumn", {full_line, "|x"}, "left",
                 {full_line.substr(0, 78) + "|" + full_line.substr(78), "x"}},
        MoveCase{"CtrlRightOnAFullLineStandsOnItsLastColumn", {"|" + full_line}, "ctrl+right",
                 {full_line.substr(0, 78) + "|" + full_line.substr(78)}}),
    test::case_name<MoveCase>);

// Lines "line 1" .. "line n".
std::vector<std::string> numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The row is a screen row. Text occupies rows 3 to 30, which makes 28 lines, so the line at the
// top of the window is line - (row - 3).
struct ScrollCase {
  const char* name;
  int lines, line, row;
  const char* keys;
  int want_line, want_col, want_row, bells;
};

void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class Scrolls : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(Scrolls, WindowFollowsTheCursor) {
  const ScrollCase& c = GetParam();
  test::fresh_editor();
  auto lines = numbered(c.lines);
  // The marker goes in behind "lin". An expected column of 4 therefore means that the key kept the
  // column, and 1 that it went to the line start.
  lines[c.line - 1].insert(3, "|");  // column 4
  show_text(lines, c.row);
  press_checked(c.keys);
  EXPECT_EQ(cur_line, c.want_line);
  EXPECT_EQ(cur_col, c.want_col);
  EXPECT_EQ(cur_row, c.want_row);
  EXPECT_EQ(test::events("bell").size(), static_cast<size_t>(c.bells));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Scrolls,
    ::testing::Values(
        ScrollCase{"DownFromRowThirtyScrolls", 40, 28, 30, "down down", 30, 4, 30, 0},
        ScrollCase{"UpFromRowThreeScrolls", 40, 12, 3, "up up", 10, 4, 3, 0},
        ScrollCase{"PageUpFromLine25GoesHomeSilently", 40, 25, 20, "pgup", 1, 4, 3, 0},
        ScrollCase{"PageUpFromLine20Rings", 40, 20, 20, "pgup", 1, 1, 3, 1},
        ScrollCase{"PageUpByAScreen", 100, 60, 15, "pgup", 32, 4, 15, 0},
        ScrollCase{"PageUpKeepsTheRowOnlyWhereItFits", 100, 30, 30, "pgup", 2, 4, 4, 0},
        ScrollCase{"PageDownByAScreen", 40, 5, 7, "pgdn", 33, 4, 7, 0},
        ScrollCase{"PageDownNearTheEndRings", 40, 20, 22, "pgdn", 40, 1, 12, 1},
        ScrollCase{"PageDownInAShortText", 5, 2, 4, "pgdn", 5, 1, 3, 1},
        ScrollCase{"HomeGoesToTheTextStart", 100, 60, 15, "home", 1, 1, 3, 0},
        ScrollCase{"EndOfAShortText", 10, 2, 4, "end", 10, 1, 10, 0},
        ScrollCase{"EndOfALongText", 100, 2, 4, "end", 100, 1, 30, 0},
        ScrollCase{"ScreenBottomOfAShortText", 20, 1, 3, "ctrl+end", 20, 1, 22, 0},
        ScrollCase{"ScreenBottomAndTop", 100, 40, 12, "ctrl+end ctrl+home", 31, 1, 3, 0},
        ScrollCase{"ScreenBottomOfALongText", 100, 40, 12, "ctrl+end", 58, 1, 30, 0}),
    test::case_name<ScrollCase>);

TEST(Scrolling, DownFromRowThirtyDrawsTheLineThatEnters) {
  test::fresh_editor();
  auto lines = numbered(40);
  lines[27].insert(0, "|");
  show_text(lines, 30);
  press_checked("down");
  toggle_cursor();  // off, to read the row
  EXPECT_EQ(test::row_text(30, 0).substr(0, 8), "line 29\x7f");
  EXPECT_EQ(test::row_text(3, 0).substr(0, 6), "line 2");
}

TEST(Scrolling, RowsBeyondTheTextStayBlankInTheOtherColourScheme) {
  // With colour_flip false the normal background is black, not the scroll's
  // dark grey: rows freed below a short text still match a full redraw.
  test::fresh_editor();
  colour_flip = false;
  // Backspace joins lines only within text_width, and a new text has 0, which would turn the joins
  // in the key list into no-ops.
  text_width = 79;
  show_text({"one", "|", "three", "", "five"});
  press_checked("del ctrl+backspace down backspace down del up up down enter ctrl+home end");
}

}  // namespace
}  // namespace vellux
