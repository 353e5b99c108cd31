// Terminal frames: only changed cells are sent, and what is sent rebuilds the
// cells on a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.hh"
#include "platform/hosts/terminal/frame.hh"
#include "platform/screen.hh"

namespace vellux::platform {
namespace {

// The palette index that the terminal's entry stands for.
int entry_index(int entry) {
  for (int i = 0; i < 16; ++i)
    if (terminal_colour(i) == entry) return i;
  return 0;
}

// Just enough of a terminal to replay frames: cursor position, relative
// moves, CR and LF, the SGR codes the writer uses (24-bit colours and the 16
// entries, taken as the DAC's start values), UTF-8 characters, the cursor
// saved and restored with the pen, shown or hidden and its shape; no
// wrapping. With `erase_colour`, a row scrolled in is blank in the pen's
// background, else made up.
struct Terminal {
  struct Cell {
    char32_t ch = U'?';
    uint32_t fg = 1, bg = 1;
    bool bold = false, underline = false;
  };
  std::vector<Cell> cells = std::vector<Cell>(cell_columns * cell_rows);
  int row = 0, column = 0;
  int top = 0, bottom = cell_rows - 1;
  Cell pen;
  bool erase_colour = false;
  uint32_t default_fg = 1, default_bg = 1;  // what SGR 0 gives
  bool cursor_shown = false;
  int cursor_shape = 0;  // DECSCUSR's number
  struct Saved {
    int row = 0, column = 0;
    Cell pen;
  } saved;

  void feed(const std::string& bytes) {
    size_t at = 0;
    const Palette entries = start_palette();
    while (at < bytes.size()) {
      if (bytes[at] == '\r') {
        column = 0;
        ++at;
        continue;
      }
      if (bytes[at] == '\n') {
        ++row;
        ++at;
        continue;
      }
      if (bytes[at] == '\x1b') {
        ASSERT_LT(at + 1, bytes.size());
        if (bytes[at + 1] == '7' || bytes[at + 1] == '8') {
          if (bytes[at + 1] == '7') saved = {row, column, pen};
          else row = saved.row, column = saved.column, pen = saved.pen;
          at += 2;
          continue;
        }
        ASSERT_EQ(bytes[at + 1], '[');
        if (bytes.compare(at, 6, "\x1b[?25h") == 0 || bytes.compare(at, 6, "\x1b[?25l") == 0) {
          cursor_shown = bytes[at + 5] == 'h';
          at += 6;
          continue;
        }
        size_t end = at + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        ASSERT_LT(end, bytes.size());
        std::vector<long> p;
        std::string digits;
        for (size_t i = at + 2; i <= end; ++i) {
          if (bytes[i] >= '0' && bytes[i] <= '9') {
            digits += bytes[i];
          } else {
            p.push_back(digits.empty() ? 0 : std::stol(digits));
            digits.clear();
          }
        }
        const char final = bytes[end];
        // A parameter left out or 0 is 1.
        auto arg = [&](size_t k) { return k < p.size() && p[k] ? static_cast<int>(p[k]) : 1; };
        if (final == 'H') {
          row = arg(0) - 1;
          column = arg(1) - 1;
        } else if (final == 'q') {
          ASSERT_EQ(bytes[end - 1], ' ');
          cursor_shape = static_cast<int>(p[0]);
        } else if (final == 'C') {
          column += static_cast<int>(p[0] ? p[0] : 1);
        } else if (final == 'D') {
          column -= static_cast<int>(p[0] ? p[0] : 1);
        } else if (final == 'r') {
          top = p[0] ? static_cast<int>(p[0]) - 1 : 0;
          bottom = p.size() > 1 && p[1] ? static_cast<int>(p[1]) - 1 : cell_rows - 1;
          row = column = 0;
        } else if (final == 'S' || final == 'T') {
          // The scrolling region moves by one; the row that comes in is
          // made up.
          auto row_at = [&](int r) { return cells.begin() + r * cell_columns; };
          if (final == 'S') std::copy(row_at(top + 1), row_at(bottom + 1), row_at(top));
          else std::copy_backward(row_at(top), row_at(bottom), row_at(bottom + 1));
          const Cell fill = erase_colour ? Cell{U' ', 1, pen.bg} : Cell{U'~'};
          std::fill(row_at(final == 'S' ? bottom : top), row_at((final == 'S' ? bottom : top) + 1), fill);
        } else if (final == 'A') {
          row -= static_cast<int>(p[0] ? p[0] : 1);
        } else if (final == 'B') {
          row += static_cast<int>(p[0] ? p[0] : 1);
        } else if (final == 'm') {
          for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == 0) pen = Cell{U'?', default_fg, default_bg};
            else if (p[i] == 1) pen.bold = true;
            else if (p[i] == 22) pen.bold = false;
            else if (p[i] == 4) pen.underline = true;
            else if (p[i] == 24) pen.underline = false;
            else if ((p[i] == 38 || p[i] == 48) && p[i + 1] == 2) {
              const uint32_t rgb = static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
              (p[i] == 38 ? pen.fg : pen.bg) = rgb;
              i += 4;
            } else if ((p[i] >= 30 && p[i] <= 37) || (p[i] >= 90 && p[i] <= 97)) {
              pen.fg = entries[static_cast<size_t>(entry_index(static_cast<int>(p[i] % 10 + (p[i] >= 90 ? 8 : 0))))];
            } else if ((p[i] >= 40 && p[i] <= 47) || (p[i] >= 100 && p[i] <= 107)) {
              pen.bg = entries[static_cast<size_t>(entry_index(static_cast<int>(p[i] % 10 + (p[i] >= 100 ? 8 : 0))))];
            } else {
              ADD_FAILURE() << "SGR " << p[i];
            }
          }
        } else {
          ADD_FAILURE() << "final " << final;
        }
        at = end + 1;
        continue;
      }
      const char32_t c = next_utf8(bytes, at);
      ASSERT_GE(row, 0);
      ASSERT_LT(row, cell_rows);
      ASSERT_GE(column, 0);
      ASSERT_LT(column, cell_columns);
      Cell& cell = cells[row * cell_columns + column];
      cell = pen;
      cell.ch = c;
      if (column < cell_columns - 1) ++column;
    }
  }

  // Colours are compared as RGB through the palette given, so the same grid can be checked against
  // a changed palette.
  bool shows(const CellGrid& grid, const Palette& palette) const {
    for (int i = 0; i < cell_columns * cell_rows; ++i) {
      const Cell& c = cells[i];
      const TerminalCell& g = grid[i];
      // A blank shows no ink, whatever its foreground.
      const bool ink = g.ch != U' ' || g.underline;
      if (c.ch != g.ch || c.bg != palette[g.bg] || c.underline != g.underline ||
          (ink && (c.fg != palette[g.fg] || c.bold != g.bold)))
        return false;
    }
    return true;
  }
};

Palette standard_palette() {
  set_video_mode(mode_graphics);
  return dac_palette();
}

TEST(TerminalFrame, AnUnchangedScreenSendsNothingAndOneChangeOnlyThatCell) {
  const Palette palette = standard_palette();
  EXPECT_EQ(palette[1], 0x0000AAu);
  EXPECT_EQ(palette[15], 0xFFFFFFu);
  CellGrid cells;
  for (TerminalCell& c : cells) c = {U' ', 0, 8};
  FrameWriter writer;
  std::string first;
  writer.write(cells, palette, first);
  EXPECT_LT(first.size(), 3000u);
  std::string again;
  writer.write(cells, palette, again);
  EXPECT_EQ(again, "");

  cells[10 * cell_columns + 5] = {U'x', 0, 8};
  std::string one;
  writer.write(cells, palette, one);
  EXPECT_EQ(one, "\x1b[11;6Hx");

  // Two changes close together: the cell between is written again.
  cells[10 * cell_columns + 6] = {U'y', 0, 8};
  cells[10 * cell_columns + 8] = {U'\u00e9', 0, 8};
  std::string two;
  writer.write(cells, palette, two);
  EXPECT_EQ(two, "y \u00e9");  // the cursor stood after the x

  // A new colour: only the colour that changed is given.
  cells[0] = {U'A', 15, 8};
  std::string coloured;
  writer.write(cells, palette, coloured);
  EXPECT_EQ(coloured, "\x1b[H\x1b[38;2;255;255;255mA");
}

TEST(TerminalFrame, WithThePaletteColoursAreItsEntries) {
  Palette palette = standard_palette();
  CellGrid cells;
  for (TerminalCell& c : cells) c = {U' ', 0, 1};
  FrameWriter writer;
  writer.use_palette(true);
  std::string first;
  writer.write(cells, palette, first);
  EXPECT_EQ(first.find("38;2"), std::string::npos);
  EXPECT_NE(first.find("\x1b[0;30;44m"), std::string::npos);  // blue paper is ANSI 4
  cells[0] = {U'A', 14, 4};  // yellow on red: bright ANSI 3 on ANSI 1
  std::string one;
  writer.write(cells, palette, one);
  EXPECT_EQ(one, "\x1b[H\x1b[93;41mA");
  // A DAC change sends no cells: the terminal's entry changes.
  palette[4] = 0x123456;
  std::string none;
  writer.write(cells, palette, none);
  EXPECT_EQ(none, "");
  const Palette before = standard_palette();
  EXPECT_EQ(palette_sequence(palette, &before), "\x1b]4;1;rgb:12/34/56\x1b\\");
  EXPECT_EQ(palette_sequence(before, nullptr).substr(0, 24), "\x1b]4;0;rgb:00/00/00;4;rgb");
}

// The bytes for one changed cell after a frame that left the cursor at row
// 10 (0-based), column 20, in black on dark grey.
TEST(TerminalFrame, TheShortestMoveAndTheShortestColours) {
  struct Case {
    int row, column;
    TerminalCell cell;
    const char* bytes;
  } cases[] = {
      {10, 20, {U'x', 0, 8}, "x"},                       // where the cursor stands
      {10, 21, {U'x', 0, 8}, " x"},                     // one on: the cell between again
      {10, 27, {U'x', 0, 8}, "\x1b[7Cx"},
      {10, 18, {U'x', 0, 8}, "\x1b[2Dx"},                // back
      {11, 19, {U'x', 0, 8}, "\n\x1b[Dx"},              // the next row
      {12, 0, {U'x', 0, 8}, "\r\n\nx"},
      {8, 20, {U'x', 0, 8}, "\x1b[2Ax"},
      {0, 78, {U'x', 0, 8}, "\x1b[;79Hx"},                // far: absolute, row 1 left out
      {14, 0, {U'x', 0, 8}, "\x1b[15Hx"},                 // and column 1
      {10, 20, {U'x', 15, 1}, "\x1b[97;44mx"},           // white on blue: both entries
      {10, 20, {U'x', 0, 1}, "\x1b[44mx"},               // only what changes
      {10, 20, {U'x', 6, 8, true, true}, "\x1b[1;4;33mx"},  // brown, bold, underlined
      {10, 20, {U' ', 7, 1}, "\x1b[44m "},               // a blank keeps any ink colour
  };
  const Palette palette = standard_palette();
  for (const Case& c : cases) {
    CellGrid cells;
    for (TerminalCell& t : cells) t = {U' ', 0, 8};
    FrameWriter writer;
    writer.use_start_colours(true);
    std::string first;
    cells[10 * cell_columns + 19] = {U'a', 0, 8};
    writer.write(cells, palette, first);
    std::string settle;
    cells[10 * cell_columns + 19] = {U'b', 0, 8};
    writer.write(cells, palette, settle);
    ASSERT_EQ(settle, "\x1b[11;20Hb");
    cells[static_cast<size_t>(c.row * cell_columns + c.column)] = c.cell;
    std::string one;
    writer.write(cells, palette, one);
    EXPECT_EQ(one, c.bytes) << "row " << c.row << " column " << c.column;
  }
  // A register changed from its start value goes as 24-bit colour, the rest
  // stays as entries.
  Palette changed = palette;
  changed[1] = 0x123456;
  CellGrid cells;
  for (TerminalCell& t : cells) t = {U' ', 0, 8};
  FrameWriter writer;
  writer.use_start_colours(true);
  std::string first;
  writer.write(cells, changed, first);
  EXPECT_EQ(first.find("38;2"), std::string::npos);
  cells[0] = {U'A', 15, 1};
  std::string one;
  writer.write(cells, changed, one);
  EXPECT_EQ(one, "\x1b[H\x1b[97;48;2;18;52;86mA");
}

// Rows that moved as a whole go by the terminal's own scrolling, up or down,
// within the rows that moved; what differs after is written.
TEST(TerminalFrame, RowsThatMovedAreScrolledByTheTerminal) {
  const Palette palette = standard_palette();
  CellGrid cells;
  for (int r = 0; r < cell_rows; ++r)
    for (int c = 0; c < cell_columns; ++c)
      cells[static_cast<size_t>(r * cell_columns + c)] = {c < 10 ? static_cast<char32_t>(U'a' + (r * 7 + c) % 26) : U' ', 0, 8};
  FrameWriter writer;
  writer.use_start_colours(true);
  Terminal terminal;
  std::string frame;
  writer.write(cells, palette, frame);
  terminal.feed(frame);
  char32_t fresh = U'M';  // each row that comes in unlike the others
  for (int by : {1, 1, -1}) {
    ++fresh;
    // Rows 2 to 28 move, the status rows 0, 1 and 29 stay and one of them
    // changes.
    CellGrid moved = cells;
    for (int r = 2; r <= 28; ++r)
      for (int c = 0; c < cell_columns; ++c) {
        const int from = r + by;
        moved[static_cast<size_t>(r * cell_columns + c)] =
            from >= 2 && from <= 28 ? cells[static_cast<size_t>(from * cell_columns + c)]
                                    : TerminalCell{c < 3 ? fresh : U' ', 0, 8};
      }
    moved[5] = {U'7', 15, 1};
    cells = moved;
    frame.clear();
    writer.write(cells, palette, frame);
    terminal.feed(frame);
    EXPECT_TRUE(terminal.shows(cells, palette)) << "by " << by;
    EXPECT_EQ(frame.find(by > 0 ? "\x1b[3;29r\x1b[S\x1b[r" : "\x1b[3;29r\x1b[T\x1b[r"), 0u) << "by " << by;
    // The row that came in is written whole: the terminal made it up.
    EXPECT_LT(frame.size(), 130u) << "by " << by;
  }
}

TEST(TerminalFrame, WhatIsSentRebuildsTheCells) {
  for (bool entries : {false, true}) {
  SCOPED_TRACE(entries ? "start colours as entries" : "24-bit");
  const Palette palette = standard_palette();
  std::mt19937 random(3);
  const char32_t chars[] = {U'a', U' ', U'\u2584', U'\u263a', U'\u2302', U'Z', U'\u00e9'};
  CellGrid cells;
  FrameWriter writer;
  writer.use_start_colours(entries);
  Terminal terminal;
  for (int round = 0; round < 30; ++round) {
    if (round % 5 == 4) {  // a block of rows moved up or down
      const int top = static_cast<int>(random() % 10), bottom = top + 5 + static_cast<int>(random() % 10);
      CellGrid moved = cells;
      const int by = round % 10 == 4 ? 1 : -1;
      for (int r = top; r <= bottom; ++r)
        if (r + by >= top && r + by <= bottom)
          for (int c = 0; c < cell_columns; ++c)
            moved[static_cast<size_t>(r * cell_columns + c)] = cells[static_cast<size_t>((r + by) * cell_columns + c)];
      cells = moved;
    }
    const int changes = round == 0 ? 2400 : static_cast<int>(random() % 40);
    for (int k = 0; k < changes; ++k) {
      TerminalCell& c = cells[round == 0 ? k : random() % cells.size()];
      c.ch = chars[random() % std::size(chars)];
      c.fg = static_cast<uint8_t>(random() % 16);
      c.bg = static_cast<uint8_t>(random() % 16);
      c.bold = random() % 4 == 0;
      c.underline = random() % 5 == 0;
    }
    std::string frame;
    writer.write(cells, palette, frame);
    terminal.feed(frame);
    ASSERT_TRUE(terminal.shows(cells, palette)) << "round " << round;
  }
  // A changed palette sends every cell again in its new colour.
  write_dac(0, 63, 0, 0);
  const Palette red = dac_palette();
  std::string frame;
  writer.write(cells, red, frame);
  terminal.feed(frame);
  EXPECT_TRUE(terminal.shows(cells, red));
  // After the terminal was cleared, everything is sent.
  writer.invalidate();
  Terminal cleared;
  frame.clear();
  writer.write(cells, red, frame);
  cleared.feed(frame);
  EXPECT_TRUE(cleared.shows(cells, red));
  }
}

// The text window of black on dark grey (each row its own letter) with the
// status line's white on blue in row 0, as the editor shows them; the
// writer's first frame sent.
struct Editing {
  Palette palette = standard_palette();
  CellGrid cells;
  FrameWriter writer;
  Terminal terminal;
  Editing() {
    for (int i = 0; i < cell_columns * cell_rows; ++i)
      cells[static_cast<size_t>(i)] =
          i < cell_columns ? TerminalCell{U'1', 15, 1} : TerminalCell{static_cast<char32_t>(U'a' + i / cell_columns % 26), 0, 8};
    writer.use_palette(true);
    writer.use_cursor_shape(true);
    writer.use_erase_colour(true);
    terminal.erase_colour = true;
    send();
  }
  std::string send() {
    std::string frame;
    writer.write(cells, palette, frame);
    terminal.feed(frame);
    EXPECT_TRUE(terminal.shows(cells, palette));
    return frame;
  }
  TerminalCell& at(int row, int column) { return cells[static_cast<size_t>(row * cell_columns + column)]; }
};

// The terminal's cursor stands where the text cursor is, in its shape: a
// move of the cursor alone sends only the move, a typed character the
// character and the status line's number between a save and a restore of the
// cursor and colours, and a hidden cursor is hidden.
TEST(TerminalFrame, TheTerminalsCursorIsTheTextCursor) {
  Editing e;
  e.writer.set_cursor(2, 0, false);
  EXPECT_EQ(e.send(), "\x1b[2 q\x1b[3H\x1b[?25h");
  EXPECT_TRUE(e.terminal.cursor_shown);
  EXPECT_EQ(e.terminal.cursor_shape, 2);
  EXPECT_EQ(e.send(), "");  // nothing changed: nothing sent

  // A typed character: the cursor goes on by itself as it is written.
  e.at(2, 0).ch = U'x';
  e.at(0, 78).ch = U'2';
  e.writer.set_cursor(2, 1, false);
  EXPECT_EQ(e.send(), "x\x1b" "7\x1b[;79H\x1b[97;44m2\x1b" "8");
  EXPECT_EQ(e.terminal.row, 2);
  EXPECT_EQ(e.terminal.column, 1);

  // Right, and Down: the status line's number and the cursor's move.
  e.at(0, 78).ch = U'3';
  e.writer.set_cursor(2, 2, false);
  EXPECT_EQ(e.send(), "\x1b[;79H\x1b[97;44m3\x1b[3;3H");
  e.at(0, 66).ch = U'2';
  e.writer.set_cursor(3, 2, false);
  EXPECT_EQ(e.send(), "\x1b" "7\x1b[;67H2\x1b" "8\n");
  EXPECT_EQ(e.terminal.row, 3);
  EXPECT_EQ(e.terminal.column, 2);

  // Insert: a bar; a box over the cursor hides it; shown again.
  e.writer.set_cursor(3, 2, true);
  EXPECT_EQ(e.send(), "\x1b[4 q");
  e.writer.set_cursor(-1, 0, false);
  EXPECT_EQ(e.send(), "\x1b[?25l");
  EXPECT_FALSE(e.terminal.cursor_shown);
  e.writer.set_cursor(3, 2, true);
  EXPECT_EQ(e.send(), "\x1b[?25h");
  // After the terminal was cleared its shape and showing are sent again.
  e.writer.invalidate();
  e.terminal = Terminal{};
  e.terminal.erase_colour = true;
  const std::string all = e.send();
  EXPECT_NE(all.find("\x1b[4 q"), std::string::npos);
  EXPECT_EQ(all.substr(all.size() - 6), "\x1b[?25h");
  EXPECT_TRUE(e.terminal.cursor_shown);
  EXPECT_EQ(e.terminal.row, 3);
  EXPECT_EQ(e.terminal.column, 2);
  // Without the shape (the Linux console), none is set.
  FrameWriter plain;
  plain.set_cursor(1, 1, true);
  std::string frame;
  plain.write(e.cells, e.palette, frame);
  EXPECT_EQ(frame.find(" q"), std::string::npos);
}

// With the terminal's default colours set to two palette entries, SGR 0
// alone gives them.
TEST(TerminalFrame, TheDefaultColoursComeFromSgrZero) {
  Editing e;
  e.writer.use_default_colours(15, 1);
  e.terminal.default_fg = e.palette[15];
  e.terminal.default_bg = e.palette[1];
  e.writer.set_cursor(2, 0, false);
  const std::string all = e.send();
  EXPECT_EQ(all.find("\x1b[97;44m"), std::string::npos);
  e.at(2, 0).ch = U'x';
  e.at(0, 78).ch = U'2';
  e.writer.set_cursor(2, 1, false);
  EXPECT_EQ(e.send(), "x\x1b" "7\x1b[;79H\x1b[m2\x1b" "8");
  // Underlined in them: SGR 0 and 4; bold white on black: 0, 1 and black.
  e.at(0, 10).underline = true;
  e.at(0, 40) = {U'B', 15, 0, true};
  e.send();
  e.at(0, 10).underline = false;
  e.send();
}

// Where the terminal fills a row it scrolls in with the background set, the
// background is set first and only the row's other cells are written.
TEST(TerminalFrame, ARowScrolledInIsBlankInItsBackground) {
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "erase colour" : "made-up row");
    Editing e;
    e.writer.use_erase_colour(erase);
    e.terminal.erase_colour = erase;
    // The status line's row in the state: the row that comes in wants
    // another background.
    e.at(0, 5).ch = U'9';
    e.send();
    for (int r = 2; r < cell_rows - 1; ++r)
      for (int c = 0; c < cell_columns; ++c) e.at(r, c) = e.at(r + 1, c);
    for (int c = 0; c < cell_columns; ++c) e.at(cell_rows - 1, c) = {c < 4 ? U'n' : U' ', 0, 8};
    const std::string frame = e.send();
    if (erase) {
      EXPECT_EQ(frame, "\x1b[100m\x1b[3r\x1b[S\x1b[r\x1b[30H\x1b[30mnnnn");
    } else {
      EXPECT_GT(frame.size(), 80u);
    }
  }
}

}  // namespace
}  // namespace vellux::platform
