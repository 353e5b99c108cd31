// Glyphs of the screen fonts recognised in the screen's pixels: a block of
// 8 x h pixels in two colours that is exactly a glyph of the h-pixel font,
// plain or bold, with either colour as the ink.
#pragma once

#include <cstdint>

#include "platform/screen.hh"

namespace vellux::platform {

using Pixels = uint8_t[screen_height][screen_width];

struct Recognised {
  uint8_t code = 0;        // code page 437
  uint8_t fg = 0, bg = 0;  // the ink's colour and the paper's
  bool bold = false;
  int ink = 0;             // pixels of ink: the more, the more of the block it explains
};

// Box drawing, shades and blocks (B0h-DFh): taken for glyphs only on the
// grid, where the edge of a filled area is not mistaken for them.
bool block_like(uint8_t code);

// The 8 x 16 cell at (x0, y0) on the grid: all one colour (in fg and bg), a
// glyph, a glyph with the insert cursor's bar over its bottom two rows, or
// nothing of the kind. A glyph crossed by a line one pixel wide (the dotted
// drag rectangle) still counts as the glyph.
enum class OnGrid { uniform, glyph, underlined, none };
OnGrid recognise_cell(const Pixels& px, int x0, int y0, Recognised& out);

// Whether the cell at (x0, y0) is all one colour or exactly a glyph.
bool plain_on_grid(const Pixels& px, int x0, int y0);

// The rows of pixels around a cell where glyphs off the grid may stand: x
// from 4 pixels left of the cell, y from 8 pixels above to 22 below its top.
class GlyphWindow {
 public:
  static constexpr int left = 4, above = 8, width = 8, height = 31;

  GlyphWindow(const Pixels& px, int x0, int y0);
  // The glyph of the h-pixel font (never a block-like one) whose block is at
  // (dx, dy) from the cell's top left, unless the block is rather the edge of
  // a filled area or a line.
  bool recognise(int dx, int dy, int h, Recognised& out) const;

 private:
  struct Row {  // eight pixels: the first colour, the other, which are not the first
    uint8_t first, other, mask;
    bool bad;  // three colours or more, or off the screen
    // The rows from this one down that are not bad, and that are all of
    // this one's first colour: a block within them is no glyph.
    uint8_t good_below, same_below;
  };
  bool read(int dx, int dy, int h, uint8_t* rows, uint8_t& a, uint8_t& b) const;

  Row at_[height][width];
  const Pixels& px_;
  int x0_, y0_;
};

}  // namespace vellux::platform
