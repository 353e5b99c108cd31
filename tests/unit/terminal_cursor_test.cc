// The text cursor as the terminal's own cursor: found in the pixels on the
// character under it, and that character shown in its cell without it.
#include <gtest/gtest.h>

#include "edit/modes.hh"
#include "platform/hosts/terminal/cursor.hh"
#include "platform/screen.hh"
#include "screen/window.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using platform::CellCursor;
using platform::CellGrid;
using platform::TerminalCell;

constexpr int black = 0, light_grey = 7, dark_grey = 8;

CellCursor take(CellGrid& cells) {
  platform::CellPicture picture;
  cells = picture.update(platform::screen.pixels);
  int x, y;
  platform::text_cursor(x, y);
  return platform::take_out_cursor(platform::screen.pixels, x, y, platform::text_cursor_shape(), cells);
}

const TerminalCell& cell(const CellGrid& cells, int row, int column) {
  return cells[static_cast<size_t>(row * platform::cell_columns + column)];
}

class TerminalCursor : public ::testing::Test {
 protected:
  void SetUp() override { test::fresh_editor(); }
};

TEST_F(TerminalCursor, ShowsOnTheCharacterUnderItAndNowhereElse) {
  for (bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "insert: a bar" : "overwrite: a block");
    test::fresh_editor();
    test::set_text({"hello"});
    insert_mode = insert;
    cur_line = 1;
    cur_row = 3;
    cur_col = 2;
    redraw_window();  // ends with the cursor drawn
    CellGrid cells;
    CellCursor c = take(cells);
    EXPECT_EQ(c.row, 2);
    EXPECT_EQ(c.column, 1);
    EXPECT_EQ(c.bar, insert);
    EXPECT_EQ(cell(cells, 2, 1), (TerminalCell{U'e', black, dark_grey}));

    // Flipped off: no cursor, the cell as the picture has it.
    toggle_cursor();
    EXPECT_EQ(take(cells).row, -1);
    EXPECT_EQ(cell(cells, 2, 1), (TerminalCell{U'e', black, dark_grey}));

    // On a blank past the line's end marker.
    cur_col = 7;
    toggle_cursor();
    c = take(cells);
    EXPECT_EQ(c.column, 6);
    EXPECT_EQ(cell(cells, 2, 6).ch, U' ');
    EXPECT_EQ(cell(cells, 2, 6).bg, dark_grey);

    // The row drawn again over it (the cursor gone with it), and a box over
    // the cell: no cursor either way.
    redraw_cursor_line();
    EXPECT_EQ(take(cells).row, -1);
    toggle_cursor();
    platform::set_foreground(light_grey);
    platform::fill_rect(0, 32, 100, 63);
    EXPECT_EQ(take(cells).row, -1);
  }
}

}  // namespace
}  // namespace vellux
