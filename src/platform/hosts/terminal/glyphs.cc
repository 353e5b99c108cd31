#include "platform/hosts/terminal/glyphs.hh"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace vellux::platform {

bool block_like(uint8_t code) { return code >= 0xB0 && code <= 0xDF; }

namespace {

// A glyph's rows as two words: row r in byte r.
struct Packed {
  uint64_t lo = 0, hi = 0;
  bool operator==(const Packed&) const = default;
};

Packed pack_rows(const uint8_t* rows, int count) {
  uint8_t all[16] = {};
  std::memcpy(all, rows, count);
  Packed p;
  std::memcpy(&p.lo, all, 8);
  std::memcpy(&p.hi, all + 8, 8);
  return p;
}

// The same rows with ink and paper swapped.
Packed inverse_of(const Packed& p, int count) {
  const uint64_t lo_mask = count >= 8 ? ~0ull : (1ull << (8 * count)) - 1;
  const uint64_t hi_mask = count >= 16 ? ~0ull : count <= 8 ? 0 : (1ull << (8 * (count - 8))) - 1;
  return {~p.lo & lo_mask, ~p.hi & hi_mask};
}

uint32_t hash_rows(int height, const Packed& p) {
  const uint64_t h = p.lo * 0x9E3779B97F4A7C15ull ^ p.hi * 0xC2B2AE3D27D4EB4Full ^
                     static_cast<uint64_t>(height) * 0x165667B19E3779F9ull;
  return static_cast<uint32_t>(h >> 40);
}

// An open table of glyph numbers by the hash of their rows; a key may be
// there more than once.
class GlyphTable {
 public:
  explicit GlyphTable(size_t slots = 8192) : size(slots), slots_(slots) {}
  void add(uint32_t hash, uint16_t glyph) {
    size_t at = hash & (size - 1);
    while (slots_[at]) at = (at + 1) & (size - 1);
    slots_[at] = static_cast<uint16_t>(glyph + 1);
  }
  // Calls f with every glyph number filed under the hash until f says stop.
  template <typename F>
  void each(uint32_t hash, F&& f) const {
    for (size_t at = hash & (size - 1); slots_[at]; at = (at + 1) & (size - 1))
      if (f(slots_[at] - 1)) return;
  }

 private:
  size_t size;  // a power of two, well above the number of glyphs
  std::vector<uint16_t> slots_;
};

// The pixels of a 16-row block but one row (gap 0..15) or one column (gap
// 16..23), which are left out (zero).
constexpr int gaps = 24;
Packed without_gap(const Packed& rows, int gap) {
  // The bits to leave out, packed as the rows are.
  static const auto masks = [] {
    std::array<Packed, gaps> m;
    for (int g = 0; g < gaps; ++g) {
      uint8_t r[16];
      for (int i = 0; i < 16; ++i) r[i] = g < 16 ? (i == g ? 0xFF : 0) : static_cast<uint8_t>(0x80u >> (g - 16));
      m[static_cast<size_t>(g)] = pack_rows(r, 16);
    }
    return m;
  }();
  const Packed& m = masks[static_cast<size_t>(gap)];
  return {rows.lo & ~m.lo, rows.hi & ~m.hi};
}
Packed without_gap(const uint8_t* rows, int gap) { return without_gap(pack_rows(rows, 16), gap); }

struct FontGlyph {
  uint8_t code, height;
  bool bold;
  uint8_t rows[16];
  Packed packed, top;  // all rows; the top 14 of a 16-pixel glyph
};

// Every glyph of the three fonts, plain and bold, found by its pixel rows.
// Where two codes look alike, the first of printable ASCII, the upper half
// and the control glyphs is kept.
class GlyphIndex {
 public:
  GlyphIndex() {
    std::vector<int> order;
    for (int c = 0x21; c < 0x7F; ++c) order.push_back(c);
    for (int c = 0x80; c < 0xFF; ++c) order.push_back(c);
    for (int c = 0x01; c < 0x20; ++c) order.push_back(c);
    order.push_back(0x7F);
    for (bool bold : {false, true})
      for (int height : {16, 14, 8})
        for (int code : order) {
          FontGlyph g{static_cast<uint8_t>(code), static_cast<uint8_t>(height), bold, {}};
          const unsigned char* src = glyph(height, static_cast<unsigned char>(code));
          bool blank = true, full = true;
          for (int r = 0; r < height; ++r) {
            unsigned bits = src[r];
            if (bold) bits |= bits >> 1;
            g.rows[r] = static_cast<uint8_t>(bits);
            blank = blank && bits == 0;
            full = full && bits == 0xFF;
          }
          g.packed = pack_rows(g.rows, height);
          g.top = pack_rows(g.rows, 14);
          if (blank || full || (bold && block_like(g.code)) || find(height, g.packed)) continue;
          const uint16_t number = static_cast<uint16_t>(glyphs_.size());
          glyphs_.push_back(g);
          if (!block_like(g.code))
            for (int r = 0; r < height; ++r) {
              uint8_t* t = text_rows_[height_index(height)][r];
              t[g.rows[r]] |= 1;
              t[static_cast<uint8_t>(~g.rows[r])] |= 2;
            }
          by_rows_.add(hash_rows(height, g.packed), number);
          if (height == 16 && !bold) {
            by_top_.add(hash_rows(16, g.top), number);
            for (int gap = 0; gap < gaps; ++gap) by_gap_[gap].add(hash_rows(16, without_gap(g.packed, gap)), number);
          }
        }
  }

  // By a row's bits, whether row r of some glyph of the h-pixel font other
  // than the box drawing ones is those bits (1), or their inverse (2): a
  // block with a row that none has, either colour as the ink, is no text.
  const uint8_t (*text_rows(int height) const)[256] { return text_rows_[height_index(height)]; }

  const FontGlyph* find(int height, const Packed& rows) const {
    const FontGlyph* found = nullptr;
    by_rows_.each(hash_rows(height, rows), [&](uint16_t n) {
      const FontGlyph& g = glyphs_[n];
      if (g.height != height || !(g.packed == rows)) return false;
      found = &g;
      return true;
    });
    return found;
  }

  // A 16-pixel glyph that is `rows` but for the gap.
  const FontGlyph* find_with_gap(int gap, const Packed& rows) const {
    const FontGlyph* found = nullptr;
    by_gap_[gap].each(hash_rows(16, rows), [&](uint16_t n) {
      const FontGlyph& g = glyphs_[n];
      if (!(without_gap(g.packed, gap) == rows)) return false;
      found = &g;
      return true;
    });
    return found;
  }

  // The 16-pixel glyphs whose top 14 rows are `top`.
  template <typename F>
  void each_with_top(const Packed& top, F&& f) const {
    by_top_.each(hash_rows(16, top), [&](uint16_t n) {
      const FontGlyph& g = glyphs_[n];
      return g.top == top && f(g);
    });
  }

 private:
  static int height_index(int height) { return height == 16 ? 0 : height == 14 ? 1 : 2; }

  std::vector<FontGlyph> glyphs_;
  uint8_t text_rows_[3][16][256] = {};
  GlyphTable by_rows_, by_top_;
  std::vector<GlyphTable> by_gap_ = std::vector<GlyphTable>(gaps, GlyphTable(1024));
};

const GlyphIndex& glyph_index() {
  static const GlyphIndex index;
  return index;
}

int ink_of(const FontGlyph& g) {
  int ink = 0;
  for (int r = 0; r < g.height; ++r) ink += std::popcount(g.rows[r]);
  return ink;
}

// Reads the 8 x h block at (x, y). True when it is on the screen and holds at
// most two colours: `a` that of its top left pixel, `b` the other (or `a`),
// `rows` the pixels of colour b, bit 7 leftmost.
bool read_block(const Pixels& px, int x, int y, int h, uint8_t* rows, uint8_t& a, uint8_t& b) {
  if (x < 0 || y < 0 || x + 8 > screen_width || y + h > screen_height) return false;
  a = px[y][x];
  int other = -1;
  for (int r = 0; r < h; ++r) {
    const uint8_t* p = &px[y + r][x];
    unsigned bits = 0;
    for (int i = 0; i < 8; ++i) {
      if (p[i] == a) continue;
      if (other < 0) other = p[i];
      else if (p[i] != other) return false;
      bits |= 0x80u >> i;
    }
    rows[r] = static_cast<uint8_t>(bits);
  }
  b = other < 0 ? a : static_cast<uint8_t>(other);
  return true;
}

// The glyph that a two-colour block shows, either colour as the ink; where
// both fit (a glyph and its inverse), the colour with fewer pixels is the ink.
const FontGlyph* match(const GlyphIndex& index, int h, const uint8_t* rows, uint8_t a, uint8_t b,
                       bool allow_blocks, uint8_t& fg, uint8_t& bg) {
  const Packed packed = pack_rows(rows, h);
  const FontGlyph* direct = index.find(h, packed);
  const FontGlyph* inverted = index.find(h, inverse_of(packed, h));
  if (direct && !allow_blocks && block_like(direct->code)) direct = nullptr;
  if (inverted && !allow_blocks && block_like(inverted->code)) inverted = nullptr;
  if (direct && inverted && std::popcount(packed.lo) + std::popcount(packed.hi) > 4 * h) direct = nullptr;
  if (direct) {
    fg = b;
    bg = a;
    return direct;
  }
  if (inverted) {
    fg = a;
    bg = b;
  }
  return inverted;
}

// A character with the insert cursor's bar over its bottom two rows: the top
// 14 rows a glyph in two colours, the bottom two that glyph exclusive-or one
// colour.
bool underlined_glyph(const Pixels& px, int x0, int y0, uint8_t& code, uint8_t& fg, uint8_t& bg, int& ink_count) {
  uint8_t rows[16], a, b;
  if (!read_block(px, x0, y0, 14, rows, a, b) || a == b) return false;
  bool found = false;
  for (int flip = 0; flip < 2 && !found; ++flip) {
    const uint8_t ink = flip ? a : b, paper = flip ? b : a;
    uint8_t top[14];
    for (int r = 0; r < 14; ++r) top[r] = flip ? static_cast<uint8_t>(~rows[r]) : rows[r];
    // A dash or an underscore under the bar looks too much like the edge of
    // a filled area: such cells are shown as blocks.
    int inked_rows = 0;
    for (uint8_t r : top) inked_rows += r != 0;
    if (inked_rows < 3) continue;
    glyph_index().each_with_top(pack_rows(top, 14), [&](const FontGlyph& g) {
      int xor_colour = -1;
      for (int r = 14; r < 16; ++r)
        for (int i = 0; i < 8; ++i) {
          const int expected = g.rows[r] & (0x80 >> i) ? ink : paper;
          const int x = px[y0 + r][x0 + i] ^ expected;
          if (xor_colour < 0) xor_colour = x;
          if (x != xor_colour) return false;
        }
      if (xor_colour <= 0) return false;
      code = g.code;
      fg = ink;
      bg = paper;
      ink_count = 0;
      for (int r = 0; r < 16; ++r) ink_count += std::popcount(g.rows[r]);
      found = true;
      return true;
    });
  }
  return found;
}

// Whether the ink of a glyph's top or bottom row goes on unchanged in the
// pixel row beyond the block, or fills that row: then the block is the edge
// of a filled area or a line (as an underscore of the 8-pixel font would be),
// not text.
bool continues_outside(const Pixels& px, int x, int y, int h, const FontGlyph* g, uint8_t fg) {
  if (g->rows[0] == 0xFF || g->rows[h - 1] == 0xFF) return true;  // a full row on the edge is an edge
  for (int edge : {0, h - 1}) {
    const int beyond = edge == 0 ? y - 1 : y + h;
    if (!g->rows[edge] || beyond < 0 || beyond >= screen_height) continue;
    bool same = true;
    for (int i = 0; i < 8 && same; ++i) {
      const bool ink = g->rows[edge] & (0x80 >> i);
      same = (px[beyond][x + i] == fg) == ink && (ink || px[beyond][x + i] == px[edge == 0 ? y : y + h - 1][x + i]);
    }
    if (same) return true;
  }
  return false;
}

// A character crossed by a line one pixel wide (the dotted drag rectangle
// drawn over the text): the block but one row or one column is a glyph in two
// colours.
bool glyph_across_a_line(const Pixels& px, int x0, int y0, Recognised& out) {
  const GlyphIndex& index = glyph_index();
  for (int gap = 0; gap < gaps; ++gap) {
    uint8_t rows[16] = {};
    int a = -1, b = -1;
    bool two = true;
    for (int r = 0; r < 16 && two; ++r) {
      if (r == gap) continue;
      for (int i = 0; i < 8; ++i) {
        if (gap == 16 + i) continue;
        const int p = px[y0 + r][x0 + i];
        if (a < 0) a = p;
        if (p == a) continue;
        if (b < 0) b = p;
        if (p != b) {
          two = false;
          break;
        }
        rows[r] |= static_cast<uint8_t>(0x80u >> i);
      }
    }
    if (!two || b < 0) continue;
    uint8_t inverse[16];
    for (int r = 0; r < 16; ++r) inverse[r] = static_cast<uint8_t>(~rows[r]);
    for (int flip = 0; flip < 2; ++flip) {
      const FontGlyph* g = index.find_with_gap(gap, without_gap(flip ? inverse : rows, gap));
      if (!g || block_like(g->code)) continue;
      int inked_rows = 0;
      for (int r = 0; r < 16; ++r) inked_rows += g->rows[r] != 0;
      if (inked_rows < 3) continue;
      out.code = g->code;
      out.fg = static_cast<uint8_t>(flip ? a : b);
      out.bg = static_cast<uint8_t>(flip ? b : a);
      out.ink = ink_of(*g);
      return true;
    }
  }
  return false;
}

}  // namespace

bool plain_on_grid(const Pixels& px, int x0, int y0) {
  uint8_t rows[16], a, b, fg, bg;
  return read_block(px, x0, y0, 16, rows, a, b) && (a == b || match(glyph_index(), 16, rows, a, b, true, fg, bg));
}

OnGrid recognise_cell(const Pixels& px, int x0, int y0, Recognised& out) {
  out = Recognised{};
  uint8_t rows[16], a, b;
  if (read_block(px, x0, y0, 16, rows, a, b)) {
    if (a == b) {
      out.fg = out.bg = a;
      return OnGrid::uniform;
    }
    // Half blocks are rather the edges of filled areas: whole cells show them.
    const FontGlyph* g = match(glyph_index(), 16, rows, a, b, true, out.fg, out.bg);
    if (g && g->code >= 0xDC && g->code <= 0xDF) return OnGrid::none;
    if (g) {
      out.code = g->code;
      out.bold = g->bold;
      out.ink = ink_of(*g);
      return OnGrid::glyph;
    }
  }
  if (underlined_glyph(px, x0, y0, out.code, out.fg, out.bg, out.ink)) return OnGrid::underlined;
  if (glyph_across_a_line(px, x0, y0, out)) return OnGrid::glyph;
  return OnGrid::none;
}

namespace {

// Eight pixels of a row: the colour of the first, the other colour, the
// pixels not of the first colour (bit 7 leftmost); `bad` when they hold three
// colours or more or lie off the screen.
struct Segment {
  uint8_t first = 0, other = 0, mask = 0;
  bool bad = true;
};

Segment segment_at(const Pixels& px, int x, int y) {
  Segment s;
  if (x < 0 || y < 0 || x + 8 > screen_width || y >= screen_height) return s;
  const uint8_t* p = &px[y][x];
  s.first = s.other = p[0];
  if constexpr (std::endian::native == std::endian::little) {
    // The eight pixels as one word, pixel i in byte i.
    constexpr uint64_t ones = 0x0101010101010101ull, low7 = ones * 0x7F, high = ones * 0x80;
    auto zero_bytes = [](uint64_t v) { return ~(((v & low7) + low7) | v | low7); };  // 0x80 in each zero byte
    uint64_t v;
    std::memcpy(&v, p, 8);
    const uint64_t not_first = v ^ (ones * s.first);
    if (not_first) {
      s.other = p[std::countr_zero(not_first) / 8];
      if ((zero_bytes(not_first) | zero_bytes(v ^ (ones * s.other))) != high) return s;
      const uint64_t differs = ~zero_bytes(not_first) & high;
      s.mask = static_cast<uint8_t>(((differs >> 7) * 0x8040201008040201ull) >> 56);
    }
    s.bad = false;
    return s;
  }
  unsigned mask = 0;
  for (int i = 1; i < 8; ++i) {
    if (p[i] == s.first) continue;
    if (mask && p[i] != s.other) return s;
    s.other = p[i];
    mask |= 0x80u >> i;
  }
  s.mask = static_cast<uint8_t>(mask);
  s.bad = false;
  return s;
}

}  // namespace

GlyphWindow::GlyphWindow(const Pixels& px, int x0, int y0) : px_(px), x0_(x0), y0_(y0) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      const Segment s = segment_at(px, x0 - left + c, y0 - above + r);
      at_[r][c] = {s.first, s.other, s.mask, s.bad, 0, 0};
    }
  for (int c = 0; c < width; ++c)
    for (int r = height - 1; r >= 0; --r) {
      Row& s = at_[r][c];
      const Row* next = r + 1 < height ? &at_[r + 1][c] : nullptr;
      if (s.bad) continue;
      s.good_below = static_cast<uint8_t>(1 + (next ? next->good_below : 0));
      if (s.mask) continue;
      s.same_below = static_cast<uint8_t>(1 + (next && next->first == s.first ? next->same_below : 0));
    }
}

// read_block over the segments, for the block at (dx, dy) from the cell;
// false too as soon as a row shows it can be no glyph of text.
bool GlyphWindow::read(int dx, int dy, int h, uint8_t* rows, uint8_t& a, uint8_t& b) const {
    const Row* column = &at_[dy + above][dx + left];
    if (column->bad) return false;
    a = column->first;
    int other = -1;
    const uint8_t (*text)[256] = glyph_index().text_rows(h);
    unsigned either = 3;  // either colour as the ink may still be a glyph of text
    for (int r = 0; r < h; ++r, column += width) {
      const Row& s = *column;
      if (s.bad) return false;
      if (s.first == a) {
        if (s.mask) {
          if (other < 0) other = s.other;
          else if (s.other != other) return false;
        }
        rows[r] = s.mask;
      } else {
        if (other < 0) other = s.first;
        else if (s.first != other) return false;
        if (s.mask && s.other != a) return false;
        rows[r] = static_cast<uint8_t>(~s.mask);
      }
      either &= text[r][rows[r]];
      if (!either) return false;
    }
    b = other < 0 ? a : static_cast<uint8_t>(other);
    return true;
}

bool GlyphWindow::recognise(int dx, int dy, int h, Recognised& out) const {
  // A block off the screen, of three colours in a row, or of one colour.
  const Row& top = at_[dy + above][dx + left];
  if (top.good_below < h || top.same_below >= h) return false;
  uint8_t rows[16], a, b;
  if (!read(dx, dy, h, rows, a, b) || a == b) return false;
  const FontGlyph* g = match(glyph_index(), h, rows, a, b, false, out.fg, out.bg);
  if (!g || continues_outside(px_, x0_ + dx, y0_ + dy, h, g, out.fg)) return false;
  out.code = g->code;
  out.bold = g->bold;
  out.ink = ink_of(*g);
  return true;
}


}  // namespace vellux::platform
