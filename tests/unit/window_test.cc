// The text window on the screen's pixels: colours, markers, cursor, scrolls.
#include <gtest/gtest.h>

#include "blocks/blocks.hh"
#include "edit/modes.hh"
#include "platform/screen.hh"
#include "screen/window.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/settings.hh"

namespace vellux {
namespace {

using test::pixel;
using test::row_text;
using test::text_at;

// Colour numbers as pixel() returns them. The cursor test relies on their bits: dark_grey is 8 and
// black is 0, so an exclusive or with 8 turns one into the other.
constexpr int black = 0, red = 4, light_grey = 7, dark_grey = 8, white = 15;

// The colour of the background pixels of a cell: its top-left pixel row is
// blank in every glyph of the font.
int cell_background(int row, int col) { return pixel((col - 1) * 8, (row - 1) * 16); }

// The tests set editor globals such as eol_shown, colour_flip and insert_mode and don't put them
// back. SetUp() runs before each test body, so a new global that a test changes has to be covered
// by fresh_editor().
class Window : public ::testing::Test {
 protected:
  void SetUp() override { test::fresh_editor(); }
};

TEST_F(Window, ShortTextShowsItsLinesAndBlankRowsWithoutMarkers) {
  test::set_text({"one", "two", "three", "four", "five"});
  cur_line = 5;
  cur_row = 5;
  toggle_cursor();  // the redraw ends with the cursor drawn: remove it to read row 5
  redraw_window();
  toggle_cursor();
  EXPECT_EQ(text_at(0, 3 * 16 - 1, 6, black), "three" + std::string(1, '\x7f'));
  EXPECT_EQ(text_at(0, 4 * 16 - 1, 5, black), "four" + std::string(1, '\x7f'));
  EXPECT_EQ(text_at(0, 5 * 16 - 1, 5, black), "five" + std::string(1, '\x7f'));
  // Pixel row 80 is the top of row 6, and the screen ends at 480, so this covers rows 6 to 30.
  for (int y = 5 * 16; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, y), dark_grey) << x << "," << y;
}

TEST_F(Window, TopLineIsNeverAboveLineOne) {
  test::set_text({"first", "second"});
  cur_line = 2;
  cur_row = 20;
  redraw_window();
  EXPECT_EQ(text_at(0, 3 * 16 - 1, 5, black), "first");
  EXPECT_EQ(top_line(), 1);
}

TEST_F(Window, EndOfLineMarkerRules) {
  test::set_text({std::string(78, 'a'), std::string(79, 'b'), "", "x"});
  cur_line = 4;
  cur_row = 6;
  redraw_window();
  const std::string marker(1, '\x7f');
  EXPECT_EQ(text_at(78 * 8, 3 * 16 - 1, 1, black), marker);  // 78 characters: marker in column 79
  EXPECT_EQ(text_at(78 * 8, 4 * 16 - 1, 1, black), "b");     // 79: no room, no marker
  EXPECT_EQ(text_at(0, 5 * 16 - 1, 1, black), " ");          // empty, full redraw: no marker
  cur_line = 3;
  cur_row = 5;
  redraw_cursor_line();
  EXPECT_EQ(text_at(0, 5 * 16 - 1, 1, black), marker);  // empty, as the cursor line: marker

  eol_shown = false;
  redraw_window();
  EXPECT_EQ(text_at(0, 3 * 16 - 1, 79, black), std::string(78, 'a') + " ");
}

TEST_F(Window, BlockRowsTakeTheBlockColoursAcrossSeventyNineColumns) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 8; ++i) lines.push_back("line " + std::to_string(i));
  test::set_text(lines);
  block_marked = true;
  block_begin = 4;
  block_end = 6;
  cur_line = 1;
  cur_row = 3;
  redraw_window();
  for (int row = 3; row <= 10; ++row) {
    const bool in_block = row >= 6 && row <= 8;  // lines 4..6
    // Starts at column 2 because the redraw leaves the cursor in column 1 of row 3, where it
    // changes the background pixels.
    for (int col = 2; col <= 79; ++col)
      ASSERT_EQ(cell_background(row, col), in_block ? light_grey : dark_grey) << row << "," << col;
    EXPECT_EQ(cell_background(row, 80), dark_grey) << "column 80 keeps the window background";
  }
  EXPECT_EQ(text_at(0, 6 * 16 - 1, 6, red), "line 4");

  // With the flip off, the block becomes white on red and the other lines white on black.
  colour_flip = false;
  redraw_window();
  EXPECT_EQ(cell_background(6, 10), red);
  EXPECT_EQ(text_at(0, 6 * 16 - 1, 6, white), "line 4");
  EXPECT_EQ(cell_background(3, 10), black);
  EXPECT_EQ(text_at(8, 3 * 16 - 1, 5, white), "ine 1");  // column 1 holds the cursor
}

TEST_F(Window, CursorLineTakesBlockColoursEvenWhenNotMarked) {
  test::set_text({"a", "b", "c"});
  block_marked = false;  // a sorted block keeps its bounds
  block_begin = 1;
  block_end = 2;
  redraw_window();
  EXPECT_EQ(cell_background(3, 5), dark_grey);
  redraw_cursor_line();
  EXPECT_EQ(cell_background(3, 5), light_grey);
}

TEST_F(Window, CursorShapesAreExclusiveOrWithDarkGrey) {
  test::set_text({"abc"});
  redraw_window();
  toggle_cursor();  // off again
  const auto clean = test::screen_pixels();
  // The column changes while the cursor is off. Moving it while drawn would leave the old cell
  // altered, because the next toggle works on the new cell.
  cur_col = 2;
  toggle_cursor();
  // Row 3, column 2 covers y 32 to 47 and x 8 to 15. A second toggle must restore the pixels
  // exactly, as x ^ 8 ^ 8 is x.
  for (int y = 32; y < 48; ++y)
    for (int x = 8; x < 16; ++x)
      ASSERT_EQ(pixel(x, y), clean[y * 640 + x] ^ 8) << "overwrite: the whole cell";
  toggle_cursor();
  EXPECT_EQ(test::screen_pixels(), clean);

  insert_mode = true;
  toggle_cursor();
  for (int y = 32; y < 48; ++y)
    for (int x = 8; x < 16; ++x)
      ASSERT_EQ(pixel(x, y), y >= 46 ? clean[y * 640 + x] ^ 8 : clean[y * 640 + x]) << "insert: rows 14-15";
  toggle_cursor();
  EXPECT_EQ(test::screen_pixels(), clean);
}

TEST_F(Window, ControlCodesInALine) {
  // The literal is split because a hex escape takes in all the hex digits that follow: "\x0cb"
  // would be read as one escape.
  test::set_text({"a\x0c" "b", "x\x07y"});
  // Emptied just before the redraw, so that the single bell counted below comes from drawing the
  // line.
  test::clear_log();
  redraw_window();
  EXPECT_EQ(text_at(8, 3 * 16 - 1, 1, black), "\x0c");  // the formfeed shows its glyph
  EXPECT_EQ(text_at(0, 4 * 16 - 1, 2, black), "xy");    // the bell takes no column
  EXPECT_EQ(test::events("bell").size(), 1u);
}

TEST_F(Window, OverlongLineIsCutAtColumnSeventyNine) {
  test::set_text({std::string(120, 'w')});
  redraw_window();
  redraw_cursor_line();
  // Columns 2 to 79 are 78 characters; column 1 is left out because the cursor stands there.
  EXPECT_EQ(text_at(8, 3 * 16 - 1, 78, black), std::string(78, 'w'));
  for (int y = 32; y < 48; ++y)
    for (int x = 632; x < 640; ++x) ASSERT_EQ(pixel(x, y), dark_grey);
  EXPECT_EQ(cell_background(4, 1), dark_grey);  // nothing ran on into the next row
}

TEST_F(Window, ScrollsMoveRowsAndLeaveTheFreedRowDarkGrey) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back("L" + std::to_string(i));
  test::set_text(lines);
  redraw_window();
  // The cursor is taken off first, since a scroll moves pixels and would carry its altered cell
  // along with the text.
  toggle_cursor();
  // Rows 3 to 30 show L1 to L28. One step up brings L2 to row 3 and L28 to row 29. Row 30 is left
  // blank, as the scroll doesn't draw L29.
  scroll_window_up();
  EXPECT_EQ(text_at(0, 3 * 16 - 1, 2, black), "L2");
  EXPECT_EQ(text_at(0, 29 * 16 - 1, 3, black), "L28");
  for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, 29 * 16 + 3), dark_grey);
  // Rows from 10 on move down by one: L8 stays in row 9, L9 goes from row 10 to row 11, and row 10
  // is freed.
  scroll_window_down(10);
  EXPECT_EQ(text_at(0, 9 * 16 - 1, 2, black), "L8");
  EXPECT_EQ(text_at(0, 11 * 16 - 1, 2, black), "L9");
  for (int x = 0; x < 640; ++x) ASSERT_EQ(pixel(x, 9 * 16 + 5), dark_grey);
  EXPECT_EQ(pixel(0, 20), dark_grey);  // the menu bar rows are not moved
}

}  // namespace
}  // namespace vellux
