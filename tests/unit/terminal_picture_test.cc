// The screen as terminal cells: text on and off the 8 x 16 grid, the cursor,
// block elements, and the incremental update.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/menu.hh"
#include "core/startup.hh"
#include "edit/modes.hh"
#include "platform/codepage.hh"
#include "platform/console.hh"
#include "platform/dos.hh"
#include "platform/host.hh"
#include "platform/hosts/headless/host.hh"
#include "platform/hosts/terminal/picture.hh"
#include "platform/screen.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux::platform {
namespace {

class TerminalPicture : public testing::Test {
 protected:
  void SetUp() override {
    set_video_mode(mode_graphics);
    set_font_height(16);
    set_bold(false);
    set_write_mode(WriteMode::replace);
  }

  const CellGrid& picture() { return fresh_.update(screen.pixels); }
  const TerminalCell& cell(int column, int row) { return picture()[row * cell_columns + column]; }

  // Whether a cell shows `ch` in fg on bg, or, the same to the eye, the
  // complementary half block in the other colours.
  bool shows(int column, int row, char32_t ch, int fg, int bg) {
    const TerminalCell& c = cell(column, row);
    if (c.ch == ch && c.fg == fg && c.bg == bg) return true;
    const char32_t other = ch == U'\u258C' ? U'\u2590' : ch == U'\u2584' ? U'\u2580' : 0;
    return c.ch == other && c.fg == bg && c.bg == fg;
  }

  // The characters of a row from `column`, as UTF-8.
  std::string text(int row, int column, int count) {
    const CellGrid& cells = picture();
    std::string out;
    for (int c = column; c < column + count; ++c) append_utf8(out, cells[row * cell_columns + c].ch);
    return out;
  }

  CellPicture fresh_;
};

TEST_F(TerminalPicture, TextOnTheGridIsItsCharacters) {
  set_colours(14, 1);
  draw_text(8, 15, "File Block");
  set_colours(0, 8);
  draw_text(0, 16 * 5 + 15, "\x7f" "caf\x82 \x10\xb0\xdb\xc4");
  EXPECT_EQ(text(0, 1, 10), "File Block");
  EXPECT_EQ(cell(1, 0).fg, 14);
  EXPECT_EQ(cell(1, 0).bg, 1);
  EXPECT_EQ(cell(5, 0).bg, 1);  // the blank between
  EXPECT_EQ(text(5, 0, 10), "\u2302caf\u00e9 \u25ba\u2591 \u2500");
  EXPECT_EQ(cell(8, 5).bg, 0);  // the full block is a cell of its colour
}

TEST_F(TerminalPicture, TextOffTheGridGoesToTheNearestCell) {
  // The status line: one row lower than the grid by 3 pixels, the numbers at
  // half cells.
  set_foreground(1);
  fill_rect(0, 0, 639, 19);
  set_colours(4, 1);
  draw_text(432, 18, "      Line:        Col:   ");
  set_foreground(15);
  draw_text(524, 18, "12");
  draw_text(620, 18, "7");
  EXPECT_EQ(text(0, 54, 26), "      Line: 12     Col: 7 ");
  EXPECT_EQ(cell(60, 0).fg, 4);
  EXPECT_EQ(cell(66, 0).fg, 15);
  EXPECT_EQ(cell(66, 0).bg, 1);
  // No part of the letters is left in the row below.
  for (int c = 54; c < 80; ++c) EXPECT_FALSE(cell(c, 1).ch >= U'0' && cell(c, 1).ch <= U'z') << c;

  // A centred bold title at a half cell, a 14-pixel and an 8-pixel line.
  set_colours(4, 9);
  set_bold(true);
  draw_text(276, 140, "VELLUX v4.0");
  set_bold(false);
  set_font_height(14);
  set_foreground(1);
  draw_text(268, 160, "a TEXT EDITOR");
  set_font_height(8);
  set_foreground(0);
  draw_text(252, 180, "[max.lines: 9876]");
  EXPECT_EQ(text(8, 35, 11), "VELLUX v4.0");
  EXPECT_TRUE(cell(35, 8).bold);
  EXPECT_EQ(text(9, 34, 13), "a TEXT EDITOR");
  EXPECT_FALSE(cell(34, 9).bold);
  EXPECT_EQ(text(11, 32, 17), "[max.lines: 9876]");
  // The last quote's ink lies in the cell before the one nearest to it, which
  // is all paper.
  set_foreground(12);
  fill_rect(200, 300, 440, 340);
  set_colours(0, 12);
  set_font_height(16);
  draw_text(300, 325, "'ab'");
  EXPECT_EQ(text(19, 37, 6), " 'ab' ");
  EXPECT_EQ(cell(32, 11).fg, 0);
  EXPECT_EQ(cell(32, 11).bg, 9);
}

TEST_F(TerminalPicture, TheCursorShows) {
  set_colours(0, 8);
  draw_text(0, 47, "ab ");
  set_write_mode(WriteMode::exclusive_or);
  set_foreground(8);
  fill_rect(0, 32, 7, 47);  // overwrite mode: the whole cell
  fill_rect(8, 46, 15, 47);  // insert mode: the bottom two rows
  fill_rect(16, 46, 23, 47);  // insert mode after the end of the line
  set_write_mode(WriteMode::replace);
  EXPECT_EQ(cell(0, 2).ch, U'a');
  EXPECT_EQ(cell(0, 2).fg, 8);
  EXPECT_EQ(cell(0, 2).bg, 0);
  EXPECT_EQ(cell(1, 2).ch, U'b');
  EXPECT_TRUE(cell(1, 2).underline);
  EXPECT_EQ(cell(1, 2).fg, 0);
  EXPECT_EQ(cell(2, 2).ch, U' ');  // an underlined blank
  EXPECT_TRUE(cell(2, 2).underline);
  EXPECT_EQ(cell(2, 2).fg, 0);
  EXPECT_EQ(cell(2, 2).bg, 8);

  // A character with a descender: the bar is exclusive-or the glyph.
  set_colours(0, 8);
  draw_text(0, 63, "g");
  set_write_mode(WriteMode::exclusive_or);
  set_foreground(8);
  fill_rect(0, 62, 7, 63);
  set_write_mode(WriteMode::replace);
  EXPECT_EQ(cell(0, 3).ch, U'g');
  EXPECT_TRUE(cell(0, 3).underline);
}

TEST_F(TerminalPicture, OtherCellsAreWholeCellsOfTheColourThatCoversMost) {
  set_foreground(4);
  fill_rect(0, 0, 3, 15);    // left half
  fill_rect(8, 24, 15, 31);  // lower half of (1, 1)
  fill_rect(24, 4, 31, 15);  // lower three quarters
  fill_rect(0, 64, 639, 66);  // the lower strip of a bar over a row
  for (int c : {0, 3}) {
    EXPECT_EQ(cell(c, 0).ch, U' ') << c;
    EXPECT_EQ(cell(c, 0).bg, c == 3 ? 4 : 0) << c;
  }
  for (int c = 0; c < cell_columns; ++c) {
    EXPECT_EQ(cell(c, 4).ch, U' ') << c;
    EXPECT_EQ(cell(c, 4).bg, 0) << c;
  }
  // Noise without a shape: the colour that covers most.
  for (int y = 48; y < 64; ++y)
    for (int x = 0; x < 8; ++x) put_pixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 12 : 2);
  EXPECT_EQ(cell(0, 3).ch, U' ');
  EXPECT_EQ(cell(0, 3).bg, 2);
}

TEST_F(TerminalPicture, ThinLinesAreBoxDrawing) {
  clear_screen(8);
  set_foreground(15);
  draw_line(0, 7, 7, 7);      // across the middle of (0, 0)
  draw_line(11, 16, 11, 31);  // down (1, 1)
  draw_line(20, 40, 31, 40);  // a corner in (2, 2): right and down from (20, 40)
  draw_line(20, 40, 20, 47);
  draw_line(32, 1, 39, 1);    // along the top of (4, 0)
  for (int x = 40; x < 48; x += 2) put_pixel(x, 8, 15);  // dotted, in (5, 0)
  EXPECT_EQ(cell(0, 0).ch, U'\u2500');
  EXPECT_EQ(cell(0, 0).fg, 15);
  EXPECT_EQ(cell(0, 0).bg, 8);
  EXPECT_EQ(cell(1, 1).ch, U'\u2502');
  EXPECT_EQ(cell(2, 2).ch, U'\u250C');
  EXPECT_EQ(cell(4, 0).ch, U'\u2500');
  EXPECT_EQ(cell(5, 0).ch, U'\u2508');
  // A raised edge: a lit line along the top pixel row of a filled area, and
  // a shaded one along its bottom, show nothing.
  set_foreground(7);
  fill_rect(0, 64, 79, 79);
  set_foreground(15);
  draw_line(0, 64, 79, 64);
  set_foreground(0);
  draw_line(0, 79, 79, 79);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(cell(c, 4).ch, U' ') << c;
    EXPECT_EQ(cell(c, 4).bg, 7) << c;
  }
  // A frame's corner in two colours: lit top, shaded side.
  set_foreground(7);
  fill_rect(100, 100, 200, 200);
  set_foreground(15);
  draw_line(100, 120, 150, 120);
  set_foreground(0);
  draw_line(150, 120, 150, 170);
  EXPECT_EQ(cell(18, 7).ch, U'\u2510');
  EXPECT_EQ(cell(18, 8).ch, U'\u2502');
}

TEST_F(TerminalPicture, AHotLetterIsUnderlinedAndTheLineOverItsCellsIsNoGlyph) {
  clear_screen(8);
  set_colours(14, 1);
  // A menu item off the grid: its cells 6 pixels lower, 6 to the right.
  fill_rect(6, 22, 100, 37);
  draw_text(14, 37, "<R>ead");
  draw_line(22, 37, 29, 37);  // under the R
  EXPECT_EQ(text(1, 2, 6), "<R>ead");
  for (int c = 2; c < 8; ++c) {
    EXPECT_EQ(cell(c, 1).underline, c == 3) << c;
    EXPECT_EQ(cell(c, 1).fg, 14) << c;
    EXPECT_EQ(cell(c, 1).bg, 1) << c;
  }
  for (int c = 0; c < 14; ++c) EXPECT_EQ(cell(c, 2).ch, U' ') << c;
}

TEST_F(TerminalPicture, TextOnAHighlightBarCoversWholeCells) {
  clear_screen(8);
  set_foreground(3);
  fill_rect(0, 20, 159, 120);  // a menu
  set_foreground(7);
  fill_rect(4, 54, 155, 69);   // the bar, over two rows of cells
  set_colours(0, 7);
  draw_text(12, 69, "Copy");
  set_colours(15, 3);
  draw_text(12, 85, "Paste");
  EXPECT_EQ(text(3, 1, 5), " Copy");
  EXPECT_EQ(text(4, 1, 6), " Paste");
  for (int c = 1; c < 19; ++c) {
    EXPECT_EQ(cell(c, 3).bg, 7) << c;  // the bar's row, beyond its text too
    EXPECT_EQ(cell(c, 4).bg, 3) << c;
    EXPECT_EQ(cell(c, 2).bg, 3) << c;
  }
  EXPECT_EQ(cell(2, 3).fg, 0);
  EXPECT_EQ(cell(2, 4).fg, 15);
}

TEST_F(TerminalPicture, TextAtEachVerticalOffsetIsInItsNearestRow) {
  for (int dy = 0; dy < 16; ++dy) {
    clear_screen(1);
    set_foreground(7);
    fill_rect(0, 64, 639, 143);
    set_colours(0, 7);
    const int top = 80 + dy, row = dy < 8 ? 5 : 6;
    for (int x : {16, 268}) {
      set_font_height(16);
      draw_text(x, top + 15, "Name: 'a.txt' [ ] Hidden");
    }
    CellPicture picture;
    const CellGrid& cells = picture.update(screen.pixels);
    auto row_text = [&](int r, int c, int n) {
      std::string out;
      for (int i = c; i < c + n; ++i) append_utf8(out, cells[r * cell_columns + i].ch);
      return out;
    };
    EXPECT_EQ(row_text(row, 2, 24), "Name: 'a.txt' [ ] Hidden") << dy;
    EXPECT_EQ(row_text(row, 34, 24), "Name: 'a.txt' [ ] Hidden") << dy;
    for (int r : {row - 1, row + 1})
      for (int c = 0; c < cell_columns; ++c) EXPECT_EQ(cells[r * cell_columns + c].ch, U' ') << dy << " " << r << " " << c;
  }
}

TEST_F(TerminalPicture, TextCrossedByTheDottedDragRectangleStaysLegible) {
  clear_screen(8);
  set_colours(0, 8);
  draw_text(0, 47, "brown fox");
  draw_text(0, 63, "jumps");
  set_write_mode(WriteMode::exclusive_or);
  for (int x = 1; x < 72; x += 2) put_pixel(x, 37, 15);  // across the first row
  for (int y = 48; y < 64; y += 2) put_pixel(19, y, 15);  // down through the "m"
  set_write_mode(WriteMode::replace);
  EXPECT_EQ(text(2, 0, 9), "brown\u2508fox");
  EXPECT_EQ(text(3, 0, 5), "jumps");
  EXPECT_EQ(cell(0, 2).fg, 0);
  EXPECT_EQ(cell(0, 2).bg, 8);
}

TEST_F(TerminalPicture, OnlyCellsNearAChangeAreWorkedOutAgainAndTheResultIsTheSame) {
  std::mt19937 random(7);
  CellPicture incremental;
  incremental.update(screen.pixels);
  set_colours(0, 8);
  for (int step = 0; step < 60; ++step) {
    const int x = static_cast<int>(random() % 600), y = static_cast<int>(random() % 460) + 16;
    switch (step % 4) {
      case 0: draw_text(x, y, "Hello"); break;
      case 1: draw_text(x - x % 8, y - y % 16 + 15, "on grid"); break;
      case 2: set_foreground(static_cast<int>(random() % 16)); fill_rect(x, y - 16, x + 20, y); break;
      case 3: set_foreground(static_cast<int>(random() % 16)); draw_line(x, y, x + 30, y - 10); break;
    }
    const CellGrid& a = incremental.update(screen.pixels);
    CellPicture again;
    const CellGrid& b = again.update(screen.pixels);
    ASSERT_TRUE(a == b) << "step " << step;
  }
}

TEST_F(TerminalPicture, TheTextScreenOfMode3) {
  set_video_mode(mode_text);
  screen.text_chars[24][79] = 'Z';
  screen.text_attrs[24][79] = 0x1E;
  CellGrid cells;
  text_screen_cells(screen, cells);
  EXPECT_EQ(cells[24 * cell_columns + 79].ch, U'Z');
  EXPECT_EQ(cells[24 * cell_columns + 79].fg, 14);
  EXPECT_EQ(cells[24 * cell_columns + 79].bg, 1);
  EXPECT_EQ(cells[29 * cell_columns].ch, U' ');
}

TEST_F(TerminalPicture, TheEditorsStartScreen) {
  std::string error;
  if (!has_host()) set_host(make_script_host("", "picture", error));
  select_video_mode(mode_graphics);
  initialise();
  console_clear();
  read_menu();
  install_menu();
  text_lines.set(1, "Hello, world");
  lines_used = 2;
  redraw_window();
  // The bar's light top edge shows as an upper eighth block between words.
  std::string top = text(0, 0, 80);
  for (size_t at; (at = top.find("\u2594")) != std::string::npos;) top.replace(at, 3, " ");
  for (const char* title : {"File", "Block", "Text", "Tools", "Utilities", "Help", "Line: 1", "Col: 1"})
    EXPECT_NE(top.find(title), std::string::npos) << title << " in " << top;
  EXPECT_EQ(text(2, 0, 13), "Hello, world\u2302");
  EXPECT_EQ(cell(0, 2).fg, 8);  // the cursor over the H
  EXPECT_EQ(cell(0, 2).bg, 0);
  EXPECT_EQ(cell(1, 2).fg, 0);
  EXPECT_EQ(cell(1, 2).bg, 8);
}

}  // namespace
}  // namespace vellux::platform
