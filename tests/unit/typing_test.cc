// Typing in both modes, the wrap at 79 characters with its carried words,
// Enter, the split, Tab and Shift+Tab, the marker keys and the line limit.
#include <gtest/gtest.h>

#include "blocks/blocks.hh"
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

// Parentheses matter here: in braces the two arguments would be taken as a list of characters, not
// as a count and a character.
std::string run(char c, int n) { return std::string(n, c); }

// Both lengths enter the sums in the cases below, so a change to either moves the wrap. They must
// stand before words78, which is built from them when the program starts.
const std::string p69 = run('p', 69), w8 = run('w', 8);
// 69 + 1 + 8 = 78 characters: with "|" at the end the cursor stands at column 79, and one more
// character fills the line and sets off the wrap.
const std::string words78 = p69 + " " + w8;  // the last space at column 70

// An empty fixture that only carries the parameter. gtest lists its cases under Cases/Typing, so
// the plain TEST(Typing, ...) tests further down form a suite of their own.
class Typing : public ::testing::TestWithParam<EditCase> {};

// The body is the same for the whole table: a case differs from the next by its data alone, and a
// new key rule needs a new EditCase, not new code.
TEST_P(Typing, Keys) { test::run_edit_case(GetParam()); }

// One string is one line and "|" is the cursor, not text; without .insert a case overwrites. The
// break depends on the whole line, not on the cursor: in
// WrapBreaksAtTheLastSpaceWhereverTheCursorIs the line has 2 + 67 + 1 + 8 = 78 characters, and the
// z typed at column 3 makes it 79. The last space, now at column 71, is dropped, the eight w go in
// front of "next", and the cursor follows them to the next line although it stood far to the left.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Values(
        EditCase{.name = "OverwriteReplaces", .before = {"x|yz"}, .keys = "a", .after = {"xa|z"}},
        EditCase{.name = "InsertInserts", .before = {"x|yz"}, .keys = "a", .after = {"xa|yz"}, .insert = true},
        EditCase{.name = "OverwritePastTheEndAppends", .before = {"xyz|"}, .keys = "a", .after = {"xyza|"}},
        EditCase{.name = "WrapCarriesTheLastWordToTheNextLine",
                 .before = {words78 + "|", "next"}, .keys = "x", .after = {p69, w8 + "x|next"}},
        EditCase{.name = "WrapOnTheLastLineAddsALine",
                 .before = {words78 + "|"}, .keys = "x", .after = {p69, w8 + "x|"}},
        EditCase{.name = "WrapBreaksAtTheLastSpaceWhereverTheCursorIs",
                 .before = {"ab|" + run('c', 67) + " " + w8, "next"}, .keys = "z",
                 .after = {"abz" + run('c', 67), w8 + "|next"}, .insert = true},
        EditCase{.name = "WrapWithoutASpaceKeepsTheFullLine",
                 .before = {run('n', 78) + "|"}, .keys = "x", .after = {run('n', 78) + "x", "|"}},
        EditCase{.name = "SpaceTypedAtColumn79IsNotKept",
                 .before = {words78 + "|", "next"}, .keys = "space", .after = {words78, "|next"}},
        // A full line without a space has nowhere to break: the character is refused.
        EditCase{.name = "FullLineWithoutASpaceRefusesACharacter",
                 .before = {run('n', 40) + "|" + run('n', 39)}, .keys = "x",
                 .after = {run('n', 40) + "|" + run('n', 39)}, .bells = 1, .insert = true},
        // A space that brings a line to 79 breaks there like any other character.
        EditCase{.name = "SpaceInsideBreaksAtItself",
                 .before = {run('a', 30) + "|" + run('b', 48), "next"}, .keys = "space",
                 .after = {run('a', 30), run('b', 48) + "|next"}, .insert = true},
        EditCase{.name = "SpaceInsideBreaksAtTheLastSpace",
                 .before = {"ab|" + run('c', 67) + " " + w8, "next"}, .keys = "space",
                 .after = {"ab " + run('c', 67), w8 + "|next"}, .insert = true},
        EditCase{.name = "OverwriteInAFullLineWraps",
                 .before = {"|" + p69 + " " + run('w', 9)}, .keys = "q",
                 .after = {"q" + run('p', 68), run('w', 9) + "|"}},
        // The carried word would push the next line past 79: its own last word
        // goes on to the line after.
        EditCase{.name = "CarriedWordPushesTheNextLinesLastWordOn",
                 .before = {words78 + "|", run('c', 60) + " " + run('d', 10), "tail"}, .keys = "x",
                 .after = {p69, w8 + "x|" + run('c', 60), run('d', 10) + "tail"}},
        EditCase{.name = "CarriedWordsRunOnToANewLastLine",
                 .before = {words78 + "|", run('c', 60) + " " + run('d', 10)}, .keys = "x",
                 .after = {p69, w8 + "x|" + run('c', 60), run('d', 10)}},
        EditCase{.name = "CarriedWordIntoAFullWordIsRefused",
                 .before = {words78 + "|", run('n', 79)}, .keys = "x",
                 .after = {words78 + "|", run('n', 79)}, .bells = 1},
        EditCase{.name = "FormfeedIntoAnEmptyLine", .before = {"|"}, .keys = "alt+f", .after = {"\x0c|"}},
        EditCase{.name = "EmphasisInsideAWord", .before = {"ab|cd"}, .keys = "alt+e", .after = {"ab\xf0|cd"},
                 .insert = true},
        EditCase{.name = "UnderlineAndItalicsOverwrite", .before = {"|abcd"}, .keys = "alt+u alt+i",
                 .after = {"\xe6\xf7|cd"}},
        EditCase{.name = "EnterOnTheLastLineAddsALine", .before = {"a", "b", "c", "d", "e|"}, .keys = "enter",
                 .after = {"a", "b", "c", "d", "e", "|"}},
        EditCase{.name = "EnterInsideOnlyMoves", .before = {"a", "b|b", "c", "d", "e"}, .keys = "enter",
                 .after = {"a", "bb", "|c", "d", "e"}},
        EditCase{.name = "SplitAfterTheEndOpensAnEmptyLine", .before = {"abc|", "def"}, .keys = "ctrl+backspace",
                 .after = {"abc|", "", "def"}},
        EditCase{.name = "SplitAtColumnOneMovesTheLineDown", .before = {"|abc", "def"},
                 .keys = "ctrl+backspace", .after = {"|", "abc", "def"}},
        EditCase{.name = "SplitInsideALine", .before = {"ab|cd", "ef"}, .keys = "ctrl+backspace",
                 .after = {"ab|", "cd", "ef"}},
        EditCase{.name = "TabOnAnEmptyLineAppendsSeven", .before = {"|"}, .keys = "tab", .after = {run(' ', 7) + "|"}},
        EditCase{.name = "TabFromColumnEightToSixteen", .before = {run(' ', 7) + "|"}, .keys = "tab",
                 .after = {run(' ', 15) + "|"}},
        EditCase{.name = "TabInOverwriteOnlyMoves", .before = {"a|bcdefghijk"}, .keys = "tab",
                 .after = {"abcdefg|hijk"}},
        EditCase{.name = "TabInInsertInsertsSpaces", .before = {"a|bcdefghijk"}, .keys = "tab",
                 .after = {"a      |bcdefghijk"}, .insert = true},
        EditCase{.name = "TabInInsertNearTheLimitOnlyMoves", .before = {"a|" + run('b', 74)}, .keys = "tab",
                 .after = {"abbbbbb|" + run('b', 68)}, .insert = true},
        EditCase{.name = "TabInsideStopsAfterTheLine", .before = {"abcdefghi|jk"}, .keys = "tab",
                 .after = {"abcdefghijk|"}},
        EditCase{.name = "TabAtTheEndFillsTo79", .before = {run('s', 75) + "|"}, .keys = "tab",
                 .after = {run('s', 75) + "   | "}},
        EditCase{.name = "TabOnAFullLineAppendsNothing",
                 .before = {run('s', 78) + "|s"}, .keys = "tab", .after = {run('s', 78) + "|s"}},
        EditCase{.name = "ShiftTabInsertsASpaceAtTheCursor", .before = {"ab|cd"}, .keys = "shift+tab",
                 .after = {"ab| cd"}},
        EditCase{.name = "ShiftTabOnAFullLineRings", .before = {run('n', 40) + "|" + run('n', 39)},
                 .keys = "shift+tab", .after = {run('n', 40) + "|" + run('n', 39)}, .bells = 1}),
    test::case_name<EditCase>);

// Lines "line 1" .. "line n", the cursor at the start of line `at`.
std::vector<std::string> numbered(int n, int at) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back((i == at ? "|line " : "line ") + std::to_string(i));
  return lines;
}

TEST(TypingWindow, WrapEnterAndSplitOnTheLastRow) {
  test::fresh_editor();
  text_width = 79;
  auto lines = numbered(40, 28);
  lines[27] = words78 + "|";
  show_text(lines, 30);
  press_checked("x");
  // The cursor goes down one line with the carried word but stays on row 30, so the text has moved
  // up under it.
  EXPECT_EQ(cur_line, 29);
  EXPECT_EQ(cur_row, 30);
  EXPECT_EQ(text_lines.get(29), w8 + "xline 29");
  press_checked("enter ctrl+backspace down ctrl+right ctrl+backspace up");
  EXPECT_EQ(cur_line, 30);
  EXPECT_EQ(cur_row, 29);
  EXPECT_EQ(text_lines.get(30), "");
  EXPECT_EQ(text_lines.get(31), "line 30");
  EXPECT_EQ(text_lines.get(32), "");
  EXPECT_EQ(text_lines.get(33), "line 31");
  // 40 lines and one more for each of the two splits; neither the wrap nor Enter added any.
  EXPECT_EQ(lines_used, 42);
}

TEST(TypingWindow, CarriedWordsShowOnTheRowsBelow) {
  test::fresh_editor();
  show_text({words78 + "|", run('c', 60) + " " + run('d', 10), "tail", "end"});
  // The carried nine characters and the 60 c make 69; with the space and the ten d that would be
  // 80, past 79, so the d go on to the front of "tail". One key thus changes three lines.
  press_checked("x");
  toggle_cursor();
  // Row 5 shows the third line. The 15 cells are the ten d, "tail" and the \x7f drawn behind the
  // end of the text.
  EXPECT_EQ(test::row_text(5, 0).substr(0, 15), run('d', 10) + "tail\x7f");
  EXPECT_EQ(test::row_text(6, 0).substr(0, 3), "end");
}

TEST(TypingWindow, SplitAndEnterInsideAMarkedBlock) {
  // The block moves with its lines; rows whose lines leave or enter it take
  // their new colours.
  for (const char* keys : {"ctrl+backspace", "ctrl+right ctrl+backspace", "down down ctrl+backspace",
                           "down down down ctrl+right ctrl+backspace", "down down down down enter"}) {
    SCOPED_TRACE(keys);
    test::fresh_editor();
    show_text(numbered(6, 2));
    // The block is set straight in the editor's variables after the text is shown, so the window
    // is redrawn before the first key to start from the block's colours.
    block_marked = true;
    block_begin = 3;
    block_end = 6;
    redraw_window();
    press_checked(keys);
  }
}

// 79 - 8 = 71. After 69 characters the a goes into column 70 and is silent; the b goes into column
// 71 and gives three tone events. The beep doesn't hold the character back.
TEST(Typing, MarginBeepAtEightBeforeTheWidth) {
  test::fresh_editor();
  text_width = 79;
  show_text({run('m', 69) + "|"});
  press_checked("a");
  EXPECT_TRUE(test::events("tone").empty());
  press_checked("b");  // typed at column 71
  EXPECT_EQ(test::events("tone").size(), 3u);
  EXPECT_EQ(text_lines.get(1), run('m', 69) + "ab");
}

TEST(Typing, TextWidthGrowsWithTheCursor) {
  test::fresh_editor();
  // The growth can only be seen from a width of 0, so the test stops here if it starts from
  // another value.
  ASSERT_EQ(text_width, 0);
  test::type("abc");
  // The width follows the cursor, not the length: three characters leave the cursor at column 4.
  // Going home and typing at column 1 doesn't lower it again.
  EXPECT_EQ(text_width, 4);
  press_checked("home");
  test::type("d");
  EXPECT_EQ(text_width, 4);
}

// The tests here that expect an alert hand fresh_editor the line "key enter"; the ones that expect
// none pass no such line.
TEST(Typing, FormfeedOnALineWithTextIsRefused) {
  test::fresh_editor("key enter\n");
  show_text({"ab|c"});
  press_checked("alt+f");
  EXPECT_EQ(test::text(), std::vector<std::string>{"abc"});
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  // The bars in an alert's text belong to the message and have nothing to do with the cursor mark
  // of show_text and marked_text.
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Line must be empty |for a formfeed!");
  EXPECT_EQ(alerts[0]["buttons"], "OK!");
  EXPECT_EQ(alerts[0]["icon"], 3);
  EXPECT_EQ(test::events("bell").size(), 1u);
}

// A text that has all the lines it may have.
void fill_buffer(int cursor_line, const std::string& cursor_text) {
  // cursor_line counts from 1 and must lie within max_lines. The limit is read at the call, so a
  // test that wants another one has to set it first.
  std::vector<std::string> lines(max_lines, "x");
  lines[cursor_line - 1] = cursor_text;
  show_text(lines);
}

TEST(LineLimit, EnterAndSplitAreRefusedWhenTheBufferIsFull) {
  for (const char* key : {"enter", "ctrl+backspace"}) {
    SCOPED_TRACE(key);
    test::fresh_editor("key enter\n", 0);
    fill_buffer(5, "ab|cd");
    press_checked(key);
    EXPECT_EQ(lines_used, max_lines);
    EXPECT_EQ(marked_text()[4], "ab|cd");
    auto alerts = test::events("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Buffer full ... |Time to SAVE!");
    EXPECT_EQ(alerts[0]["buttons"], "_OK!");
  }
}

TEST(LineLimit, WrapIsRefusedButTheCharacterStays) {
  test::fresh_editor("key enter\n", 0);
  fill_buffer(5, words78 + "|");
  press_checked("q");
  EXPECT_EQ(marked_text()[4], words78 + "|q");
  EXPECT_EQ(test::events("alert").size(), 1u);
}

// Here the line has 2 + 67 + 1 + 9 = 79 characters already. With the wrap refused an 80th has no
// place, so the q is dropped too, unlike in the test above.
TEST(LineLimit, CharacterThatWouldPassTheLimitIsRefused) {
  test::fresh_editor("key enter\n", 0);
  insert_mode = true;
  fill_buffer(5, "ab|" + run('c', 67) + " " + run('w', 9));
  press_checked("q");
  EXPECT_EQ(marked_text()[4], "ab|" + run('c', 67) + " " + run('w', 9));
  EXPECT_EQ(test::events("alert").size(), 1u);
}

TEST(LineLimit, CarriedWordsNeedingMoreLinesThanTheBufferHoldsAreRefused) {
  // The carried words run on past the last line, and on again: two more lines
  // than the text has, one more than the buffer allows.
  test::fresh_editor("key enter\n");
  const std::vector<std::string> before = {
      "xxxxxx xxxxxxxxxxxxxxxxx xxxxxx " + run('y', 46) + "|",
      run('x', 8) + " " + run('x', 29) + " " + run('x', 26),
      run('x', 34) + " " + run('x', 24) + " " + run('x', 5)};
  show_text(before);
  // The limit is lowered after the text is shown. Five lines are needed and four allowed, so
  // nothing changes at all: no line is half carried and the y isn't kept.
  max_lines = 4;
  press_checked("y");
  EXPECT_EQ(marked_text(), before);
  EXPECT_EQ(test::events("alert").size(), 1u);
  // The limit itself may be reached: the same key on the same text now passes with exactly five
  // lines.
  max_lines = 5;
  press_checked("y");
  EXPECT_EQ(lines_used, 5);
  EXPECT_EQ(cur_line, 2);
}

}  // namespace
}  // namespace vellux
