/*
 * Rebuilds the 16 pixel rows of a cell from the character recorded there, plain and with the
 * cursor's colour flipped in, and rewrites the cell only when the pixels match the flipped form
 * alone.
 */
#include "platform/hosts/terminal/cursor.hh"

#include "platform/codepage.hh"

namespace vellux::platform {

CellCursor take_out_cursor(const uint8_t (&pixels)[screen_height][screen_width], int x, int y,
                           const TextCursorShape& shape, CellGrid& cells) {
  if (!shape.colour || x % 8 || y % 16 || x < 0 || y < 0 || x + 8 > screen_width || y + 16 > screen_height) return {};
  const int column = x / 8, row = y / 16;
  const DrawnCell& drawn = drawn_at(column, row);
  for (int k = 0; k < drawn.count; ++k) {
    const DrawnChar& d = drawn.chars[k];
    // The first 16-row record at exactly this position decides, since both outcomes below return.
    if (d.x != x || d.y != y || d.height != 16) continue;
    // The newest character drawn on the cell: its pixels with and without
    // the cursor's ink.
    const unsigned char* g = glyph(16, d.code);
    bool alone = true, with_cursor = true, ink = false;
    // Stopping early can leave ink incomplete, but then both flags are false and the cell is not
    // written.
    for (int r = 0; r < 16 && (alone || with_cursor); ++r) {
      unsigned bits = g[r];
      if (d.bold) bits |= bits >> 1;
      ink = ink || (bits & 0xFF);
      for (int b = 0; b < 8; ++b) {
        const uint8_t plain = bits & (0x80u >> b) ? d.fg : d.bg;
        // With fg 7 and cursor colour 15, a covered ink pixel must read 8.
        const uint8_t flipped = shape.ink.contains(b, r) ? (plain ^ shape.colour) & 15 : plain;
        const uint8_t p = pixels[y + r][x + b];
        alone = alone && p == plain;
        with_cursor = with_cursor && p == flipped;
      }
    }
    if (alone || !with_cursor) return {};
    TerminalCell& cell = cells[static_cast<size_t>(row * cell_columns + column)];
    // A glyph without set pixels becomes a space, its paper colour used for both colours.
    cell = ink ? TerminalCell{cp437_glyph(d.code), d.fg, d.bg, d.bold, false} : TerminalCell{U' ', d.bg, d.bg};
    return {row, column, shape.ink.y1 > 0};
  }
  return {};
}

}  // namespace vellux::platform
