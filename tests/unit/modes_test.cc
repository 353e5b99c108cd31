// Undo, the insert and text modes, the line marks.
#include <gtest/gtest.h>

#include "edit/modes.hh"
#include "screen/window.hh"
#include "support/editing.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using test::EditCase;
using test::marked_text;
using test::press_checked;
using test::show_text;

// Drives the editor with named keys and checks the text, cursor, status line and alerts that
// result. The undo cases are a table of text before, keys and text after, with "|" standing for
// the cursor; the other tests set up a fresh editor and look at its globals and screen pixels
// directly.
class Undo : public ::testing::TestWithParam<EditCase> {};

TEST_P(Undo, Keys) { test::run_edit_case(GetParam()); }

// The second line "z" matters: a text of one line gets an alert from Ctrl+U instead. In the first
// case "xyabc" loses its c while the cursor keeps column 6, hence the blank before "|". Moving
// down from column 4 to "z" leaves the cursor in column 2, and it stays there on the way up. In
// the wrap case x is the 79th character, and the last word moves in front of "z".
INSTANTIATE_TEST_SUITE_P(
    Cases, Undo,
    ::testing::Values(
        EditCase{.name = "TakesBackOnlyTheLastCharacter", .before = {"xy|", "z"}, .keys = "a b c ctrl+u",
                 .after = {"xyab |", "z"}},
        EditCase{.name = "SecondUndoChangesNothing", .before = {"xy|", "z"}, .keys = "a b c ctrl+u ctrl+u",
                 .after = {"xyab |", "z"}},
        EditCase{.name = "NothingAfterMovingAwayAndBack", .before = {"xy|", "z"}, .keys = "a down up ctrl+u",
                 .after = {"x|ya", "z"}},
        EditCase{.name = "NothingAfterBackspace", .before = {"xyz|", "z"}, .keys = "backspace ctrl+u",
                 .after = {"xy|", "z"}},
        EditCase{.name = "NothingAfterAWrap", .before = {std::string(69, 'p') + " wwwwwwww|", "z"},
                 .keys = "x ctrl+u", .after = {std::string(69, 'p'), "wwwwwwwwx|z"}},
        EditCase{.name = "TakesBackAMarker", .before = {"ab|cd", "z"}, .keys = "alt+e ctrl+u",
                 .after = {"abc|d", "z"}, .insert = true}),
    test::case_name<EditCase>);

TEST(Undo, OneLineTextHasNothingToUndo) {
  // The scripted Enter answers the alert that Ctrl+U brings up below.
  test::fresh_editor("key enter\n");
  show_text({"typed|"});
  press_checked("x ctrl+u");
  EXPECT_EQ(test::text(), std::vector<std::string>{"typedx"});
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Nothing to Undo!");
  EXPECT_EQ(alerts[0]["buttons"], "_Abort");
  EXPECT_EQ(alerts[0]["icon"], 1);
  EXPECT_EQ(test::events("bell").size(), 1u);
}

TEST(Modes, InsSwitchesTheCursorShapeAndNotTheText) {
  test::fresh_editor();
  show_text({"ab|c"});
  // One pixel column, x 19, through the 16 rows of the cell in column 3, where the cursor stands
  // on the first text row.
  auto cursor_cell = [] {
    std::vector<int> cell;
    for (int y = 32; y < 48; ++y) cell.push_back(test::pixel(2 * 8 + 3, y));
    return cell;
  };
  const auto before = cursor_cell();
  press_checked("ins");
  EXPECT_TRUE(insert_mode);
  const auto bar = cursor_cell();
  // Both shapes cover the two lowest pixel rows, so these stay equal and only the upper part tells
  // them apart.
  EXPECT_EQ(bar[14], before[14]);
  EXPECT_EQ(bar[15], before[15]);
  EXPECT_NE(bar[0], before[0]) << "a bar leaves the top of the cell alone";
  press_checked("ins");
  EXPECT_FALSE(insert_mode);
  EXPECT_EQ(cursor_cell(), before);
  EXPECT_EQ(test::text(), std::vector<std::string>{"abc"});
}

TEST(Modes, CtrlTSwitchesTheStatusLine) {
  test::fresh_editor();
  show_text({"a", "|b"});
  press_checked("ctrl+t");
  EXPECT_TRUE(text_mode);
  EXPECT_EQ(test::text_at(432, 18, 5, colour_red), "Page:");
  press_checked("ctrl+t");
  EXPECT_FALSE(text_mode);
  // The line display starts with six blanks, so its label stands 48 pixels further right than
  // "Page:".
  EXPECT_EQ(test::text_at(432 + 6 * 8, 18, 5, colour_red), "Line:");
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(Marks, GoToAMarkShowsItsLineOnRowFifteen) {
  test::fresh_editor();
  show_text(numbered(60));
  press_checked("ctrl+pgdn");  // column 6, to see the column reset
  for (int i = 1; i < 40; ++i) test::press("down");
  ASSERT_EQ(cur_line, 40);
  press_checked("ctrl+f3 home alt+f3");
  EXPECT_EQ(cur_line, 40);
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(cur_row, 15);
  // Text starts on row 3, so row 15 is the 13th line shown: 40 - 12 = 28.
  EXPECT_EQ(top_line(), 28);
  for (int i = 0; i < 35; ++i) test::press("up");
  press_checked("ctrl+f10 end alt+f10");
  EXPECT_EQ(cur_line, 5);
  EXPECT_EQ(cur_row, 7);
}

TEST(Marks, UnsetMarkIsLineOneAndAMarkBeyondTheTextIsTheLastLine) {
  test::fresh_editor();
  show_text(numbered(60));
  press_checked("end alt+f7");
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(cur_row, 3);
  line_marks[3] = 40;
  test::set_text(numbered(30));
  press_checked("alt+f3");
  EXPECT_EQ(cur_line, 30);
  EXPECT_EQ(cur_row, 15);
}

}  // namespace
}  // namespace vellux
