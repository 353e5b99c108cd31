// Backspace and Del: single characters, empty lines, and the two joins with
// their room rules; the window after each key equal to a full redraw.
#include <gtest/gtest.h>

#include "blocks/blocks.hh"
#include "support/editing.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using test::EditCase;
using test::press_checked;
using test::show_text;

// Exercises Backspace and Del from three sides: the resulting text, the rows redrawn on the screen
// and the position of a marked block. The table holds plain before and after texts with the cursor
// as '|', and run_edit_case does the work for each entry. The window tests state no expected text,
// because press_checked does the comparing after each key. The block tests set the block globals
// by hand and then follow them through removals and joins.
std::string run(char c, int n) { return std::string(n, c); }

class Deletion : public ::testing::TestWithParam<EditCase> {};

TEST_P(Deletion, Keys) { test::run_edit_case(GetParam()); }

// Backspace measures a join against the width. With "hello" and width 12, "hellobig" is 8 long and
// fits, while adding " wide" gives 13, so the break comes after "big"; width 15 admits "wide" too.
// A join in full leaves the cursor at column 1, a partial one at the seam. Del measures against 79
// columns whatever the width: 70 characters plus "big wide " fill exactly 79, so the space at the
// break goes along.
INSTANTIATE_TEST_SUITE_P(
    Cases, Deletion,
    ::testing::Values(
        EditCase{.name = "BackspaceRemovesTheCharacterBefore", .before = {"ab|c"}, .keys = "backspace",
                 .after = {"a|c"}},
        EditCase{.name = "BackspaceAtTheTextStartRings", .before = {"|abc"}, .keys = "backspace",
                 .after = {"|abc"}, .bells = 1},
        EditCase{.name = "BackspaceRemovesAnEmptyLine", .before = {"abc", "|", "def"}, .keys = "backspace",
                 .after = {"abc", "|def"}},
        EditCase{.name = "BackspaceJoinsTheWholeLine", .before = {"hello", "|world", "next"},
                 .keys = "backspace", .after = {"|helloworld", "next"}},
        EditCase{.name = "BackspaceJoinsAnEmptyLastLine", .before = {"abc", "|"}, .keys = "backspace",
                 .after = {"|abc"}},
        EditCase{.name = "BackspaceJoinsUpToASpaceWithinTheWidth", .before = {"hello", "|big wide world"},
                 .keys = "backspace", .after = {"hello|big", "wide world"}, .width = 12},
        EditCase{.name = "BackspaceJoinDropsTheSpaceAtTheBreak", .before = {"hello", "|big wide world"},
                 .keys = "backspace", .after = {"hello|big wide", "world"}, .width = 15},
        EditCase{.name = "BackspaceJoinWithoutABreakDoesNothing", .before = {"hello", "|bigwideworld"},
                 .keys = "backspace", .after = {"hello", "|bigwideworld"}, .width = 12},
        EditCase{.name = "BackspaceJoinWithoutRoomDoesNothing", .before = {"hello", "|world"},
                 .keys = "backspace", .after = {"hello", "|world"}, .width = 5},
        EditCase{.name = "BackspaceJoinWithAWidthOf80DoesNothing", .before = {"hello", "|world"},
                 .keys = "backspace", .after = {"hello", "|world"}, .width = 80},
        // A new text has text_width 0: Enter, then Backspace, leaves the new line.
        EditCase{.name = "EnterThenBackspaceInANewText", .before = {"|"}, .keys = "enter backspace",
                 .after = {"", "|"}, .width = 0},
        EditCase{.name = "DelRemovesTheCharacterUnder", .before = {"a|bc"}, .keys = "del", .after = {"a|c"}},
        EditCase{.name = "DelRemovesAnEmptyLine", .before = {"abc", "|", "def"}, .keys = "del",
                 .after = {"abc", "|def"}},
        EditCase{.name = "DelJoinsTheWholeNextLine", .before = {"hello|", "big wide world", "next"},
                 .keys = "del", .after = {"hello|big wide world", "next"}},
        EditCase{.name = "DelJoinCarriesTheSpaceAtTheBreak", .before = {run('s', 70) + "|", "big wide world"},
                 .keys = "del", .after = {run('s', 70) + "|big wide ", "world"}},
        EditCase{.name = "DelJoinIgnoresTheWidth", .before = {"hello|", "world"}, .keys = "del",
                 .after = {"hello|world"}, .width = 3},
        EditCase{.name = "DelJoinWithoutABreakDoesNothing", .before = {run('s', 75) + "|", "abcdefgh"},
                 .keys = "del", .after = {run('s', 75) + "|", "abcdefgh"}},
        EditCase{.name = "DelOnTheEmptyLastLineRings", .before = {"abc", "|"}, .keys = "del",
                 .after = {"abc", "|"}, .bells = 1},
        EditCase{.name = "DelAtTheEndOfTheLastLineRings", .before = {"abc|"}, .keys = "del",
                 .after = {"abc|"}, .bells = 1},
        EditCase{.name = "DelJoinWithAWidthOf80Rings", .before = {"hello|", "world"}, .keys = "del",
                 .after = {"hello|", "world"}, .bells = 1, .width = 80}),
    test::case_name<EditCase>);

// Lines "line 1" .. "line n", the cursor at the start of line `at`.
std::vector<std::string> numbered(int n, int at) {
  std::vector<std::string> lines;
  // With `at` 0 no line gets the marker, for callers that place it themselves.
  for (int i = 1; i <= n; ++i) lines.push_back((i == at ? "|line " : "line ") + std::to_string(i));
  return lines;
}

TEST(DeletionWindow, JoinsAndRemovalsMoveTheRowsBelow) {
  // Each key from the top row, a middle row and the last row, in a text
  // longer than the window and in a short one. The cursor line can join the
  // line above in full or in part and has an empty line below it.
  struct Step {
    const char* keys;
    int width;
  } steps[] = {{"backspace", 79},      {"backspace", 10},  {"down backspace", 79}, {"down del", 79},
               {"ctrl+right del", 79}, {"down down del", 79}, {"ctrl+backspace", 79}};
  for (int lines : {60, 8}) {
    for (int row : {3, 5, 30}) {
      // The text of 8 lines does not reach down to row 30.
      if (row > lines) continue;
      const int at = lines > 30 ? row + 8 : row - 2;
      for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.keys) + ", width " + std::to_string(step.width) + ", row " +
                     std::to_string(row) + " of " + std::to_string(lines) + " lines");
        test::fresh_editor();
        text_width = step.width;
        auto text = numbered(lines, 0);
        text[at - 1] = "|ab cdefgh";
        // Index `at` is the line after the cursor line, which the steps with "down" work on.
        text[at] = "";
        show_text(text, row);
        press_checked(step.keys);
      }
    }
  }
}

TEST(DeletionWindow, RemovalsInsideAMarkedBlockRecolourItsRows) {
  for (const char* keys : {"backspace", "down down backspace", "down del", "down down down backspace",
                           "down down down down del"}) {
    SCOPED_TRACE(keys);
    test::fresh_editor();
    text_width = 79;
    show_text({"one", "|two", "", "four", "", "six", "seven"});
    block_marked = true;
    block_begin = 3;
    block_end = 5;
    // Assigning the block variables draws nothing, so the marked rows must be brought onto the
    // screen before the keys are tested.
    redraw_window();
    press_checked(keys);
  }
}

TEST(DeletionBlock, RemovingAnEmptyLineMovesTheBlockWithItsLines) {
  test::fresh_editor();
  show_text({"one", "|", "three", "four", "five"});
  block_marked = true;
  block_begin = 3;
  block_end = 5;
  redraw_window();
  press_checked("del");
  EXPECT_EQ(block_begin, 2);
  EXPECT_EQ(block_end, 4);
  // Comparing the content as well shows that the block still starts at the same line, not just at
  // a smaller number.
  EXPECT_EQ(text_lines.get(block_begin), "three");
  EXPECT_EQ(lines_used, 4);
}

TEST(DeletionBlock, JoinsMoveTheBlock) {
  test::fresh_editor();
  // Needed for the Backspace join below; at the initial width of 0 it would leave both lines as
  // they are.
  text_width = 79;
  show_text({"one", "|two", "three", "four"});
  block_marked = true;
  block_begin = 3;
  block_end = 4;
  redraw_window();
  press_checked("backspace");
  EXPECT_EQ(test::text(), (std::vector<std::string>{"onetwo", "three", "four"}));
  EXPECT_EQ(block_begin, 2);
  EXPECT_EQ(block_end, 3);
  // The full join left the cursor at column 1, so ctrl+right is needed to reach the end of the
  // line, where Del joins.
  press_checked("ctrl+right del");
  EXPECT_EQ(test::text(), (std::vector<std::string>{"onetwothree", "four"}));
  EXPECT_EQ(block_begin, 1);
  EXPECT_EQ(block_end, 2);
}

}  // namespace
}  // namespace vellux
