#include "platform/terminal_picture.hh"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/codepage.hh"

namespace vellux::platform {

namespace {

using Pixels = uint8_t[screen_height][screen_width];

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
Packed without_gap(const uint8_t* rows, int gap) {
  uint8_t r[16];
  for (int i = 0; i < 16; ++i) {
    r[i] = rows[i];
    if (gap < 16 && i == gap) r[i] = 0;
    if (gap >= 16) r[i] = static_cast<uint8_t>(r[i] & ~(0x80u >> (gap - 16)));
  }
  return pack_rows(r, 16);
}

// Box drawing, shades and blocks: shown only where they stand on the grid, so
// that the edge of a filled area is never mistaken for one of them.
bool block_like(uint8_t code) { return code >= 0xB0 && code <= 0xDF; }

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
          by_rows_.add(hash_rows(height, g.packed), number);
          if (height == 16 && !bold) {
            by_top_.add(hash_rows(16, g.top), number);
            for (int gap = 0; gap < gaps; ++gap) by_gap_[gap].add(hash_rows(16, without_gap(g.rows, gap)), number);
          }
        }
  }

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
      if (!(without_gap(g.rows, gap) == rows)) return false;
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
  std::vector<FontGlyph> glyphs_;
  GlyphTable by_rows_, by_top_;
  std::vector<GlyphTable> by_gap_ = std::vector<GlyphTable>(gaps, GlyphTable(1024));
};

const GlyphIndex& glyph_index() {
  static const GlyphIndex index;
  return index;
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

// The segments around a cell that its off-grid glyphs may cover: x from 4
// pixels left of the cell, y from 8 pixels above to 22 below its top.
struct Window {
  static constexpr int left = 4, above = 8, width = 8, height = 31;
  Segment at[height][width];

  Window(const Pixels& px, int x0, int y0) {
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) at[r][c] = segment_at(px, x0 - left + c, y0 - above + r);
  }

  // read_block over the segments, for the block at (dx, dy) from the cell.
  bool read(int dx, int dy, int h, uint8_t* rows, uint8_t& a, uint8_t& b) const {
    const Segment* column = &at[dy + above][dx + left];
    if (column->bad) return false;
    a = column->first;
    int other = -1;
    for (int r = 0; r < h; ++r, column += width) {
      const Segment& s = *column;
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
    }
    b = other < 0 ? a : static_cast<uint8_t>(other);
    return true;
  }
};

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

struct Candidate {
  int8_t dx, dy;
  uint8_t height;
};

// The places of a glyph whose nearest cell is the cell at (0, 0): x within
// -4..3 (a half-cell position goes to the right, so that "Line:" at x 480
// and its number at x 524 keep a blank between them), the glyph's middle row
// within the cell; nearest first.
const std::vector<Candidate>& candidates() {
  static const std::vector<Candidate> list = [] {
    struct Ranked {
      int distance, order;
      Candidate c;
    };
    std::vector<Ranked> ranked;
    const int heights[] = {16, 14, 8};
    for (int hi = 0; hi < 3; ++hi) {
      const int h = heights[hi];
      const int nominal = 8 - h / 2;
      for (int dy = -h / 2; dy <= 15 - h / 2; ++dy)
        for (int dx = -4; dx <= 3; ++dx) {
          if (h == 16 && dx == 0 && dy == 0) continue;  // tried before the search
          ranked.push_back({std::abs(dx) + std::abs(dy - nominal), hi,
                            {static_cast<int8_t>(dx), static_cast<int8_t>(dy), static_cast<uint8_t>(h)}});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& l, const Ranked& r) {
      return l.distance != r.distance ? l.distance < r.distance : l.order < r.order;
    });
    std::vector<Candidate> out;
    for (const Ranked& r : ranked) out.push_back(r.c);
    return out;
  }();
  return list;
}

struct Shape {
  char32_t ch;  // drawn in the colour of the pixels in `rows`
  uint8_t rows[16];
};

// The block elements a cell may show: halves, quadrants, eighths.
const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = [] {
    std::vector<Shape> out;
    auto add = [&](char32_t ch, auto inside) {
      Shape s{ch, {}};
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
          if (inside(r, c)) s.rows[r] |= static_cast<uint8_t>(0x80 >> c);
      out.push_back(s);
    };
    add(U'\u2584', [](int r, int) { return r >= 8; });  // lower half
    add(U'\u258C', [](int, int c) { return c < 4; });   // left half
    add(U'\u2598', [](int r, int c) { return r < 8 && c < 4; });
    add(U'\u259D', [](int r, int c) { return r < 8 && c >= 4; });
    add(U'\u2596', [](int r, int c) { return r >= 8 && c < 4; });
    add(U'\u2597', [](int r, int c) { return r >= 8 && c >= 4; });
    add(U'\u259A', [](int r, int c) { return (r < 8) == (c < 4); });
    add(U'\u259E', [](int r, int c) { return (r < 8) != (c < 4); });
    for (int k = 1; k <= 7; ++k) {
      if (k == 4) continue;
      add(static_cast<char32_t>(0x2580 + k), [k](int r, int) { return r >= 16 - 2 * k; });  // lower k/8
      add(static_cast<char32_t>(0x2590 - k), [k](int, int c) { return c < k; });            // left k/8
    }
    return out;
  }();
  return list;
}

// Thin lines (one or two pixels wide, solid or dotted) of one colour on
// another: frames, separators, the dotted drag rectangle, as box drawing
// characters. False when the cell holds anything else.
bool thin_lines(const uint8_t (&v)[16][8], uint8_t paper, TerminalCell& out) {
  int ink = -1;
  unsigned in_row[16] = {}, in_column[8] = {};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) {
      if (v[r][c] == paper) continue;
      if (ink < 0) ink = v[r][c];
      if (v[r][c] != ink) return false;
      in_row[r] |= 1u << c;
      in_column[c] |= 1u << r;
    }
  if (ink < 0) return false;
  // The rows a horizontal line fills, the columns a vertical one fills: at
  // most two side by side each.
  auto band = [](const unsigned* bits, int count, int least, int& first, int& last) {
    first = last = -1;
    for (int i = 0; i < count; ++i)
      if (std::popcount(bits[i]) >= least) {
        if (first < 0) first = i;
        last = i;
      }
    return first < 0 || last - first <= 1;
  };
  int top, bottom, left, right;
  if (!band(in_row, 16, 3, top, bottom) || !band(in_column, 8, 6, left, right)) return false;
  if (top < 0 && left < 0) return false;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c)
      if ((in_row[r] >> c & 1) && !(top >= 0 && r >= top && r <= bottom) && !(left >= 0 && c >= left && c <= right))
        return false;
  auto dotted = [](unsigned bits) {
    const int first = std::countr_zero(bits), last = 31 - std::countl_zero(bits);
    return std::popcount(bits) < last - first + 1;
  };
  out.fg = static_cast<uint8_t>(ink);
  out.bg = paper;
  if (left < 0) {  // a horizontal line alone
    out.ch = dotted(in_row[top]) ? U'\u2508' : top <= 2 ? U'\u2594' : bottom >= 13 ? U'\u2581' : U'\u2500';
    return true;
  }
  if (top < 0) {  // a vertical line alone
    out.ch = dotted(in_column[left]) ? U'\u250A' : right <= 1 ? U'\u258F' : left >= 6 ? U'\u2595' : U'\u2502';
    return true;
  }
  // Where the lines go from their crossing: left, right, up, down.
  const unsigned across = in_row[top] | in_row[bottom];
  const unsigned down_the = in_column[left] | in_column[right];
  const bool l = across & ((1u << left) - 1), rt = across >> (right + 1);
  const bool u = down_the & ((1u << top) - 1), d = down_the >> (bottom + 1);
  static constexpr char32_t box[16] = {
      U' ',      U'\u2577', U'\u2575', U'\u2502', U'\u2576', U'\u250C', U'\u2514', U'\u251C',
      U'\u2574', U'\u2510', U'\u2518', U'\u2524', U'\u2500', U'\u252C', U'\u2534', U'\u253C'};
  out.ch = box[(l ? 8 : 0) | (rt ? 4 : 0) | (u ? 2 : 0) | (d ? 1 : 0)];
  return out.ch != U' ';
}

// The block element nearest to the pixels of a cell.
TerminalCell best_block(const uint8_t (&v)[16][8]) {
  int counts[16] = {};
  for (const auto& row : v)
    for (uint8_t p : row) ++counts[p];
  const int most = static_cast<int>(std::max_element(counts, counts + 16) - counts);
  TerminalCell best;
  best.fg = best.bg = static_cast<uint8_t>(most);
  int best_error = 128 - counts[most];
  if (best_error == 0) return best;
  for (const Shape& s : shapes()) {
    int in[16] = {}, out[16] = {};
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) ++(s.rows[r] & (0x80 >> c) ? in : out)[v[r][c]];
    const int fi = static_cast<int>(std::max_element(in, in + 16) - in);
    const int bi = static_cast<int>(std::max_element(out, out + 16) - out);
    int size_in = 0;
    for (int n : in) size_in += n;
    const int error = (size_in - in[fi]) + (128 - size_in - out[bi]);
    if (error < best_error && fi != bi) {
      best_error = error;
      best.ch = s.ch;
      best.fg = static_cast<uint8_t>(fi);
      best.bg = static_cast<uint8_t>(bi);
    }
  }
  // A line that no block shows, a whole pixel row or column missed (or a
  // dotted one, missed altogether), is drawn as a line.
  TerminalCell lines;
  if (best_error > 0 && thin_lines(v, static_cast<uint8_t>(most), lines) &&
      (best_error >= 8 || lines.ch == U'\u2508' || lines.ch == U'\u250A'))
    return lines;
  return best;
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
bool glyph_across_a_line(const Pixels& px, int x0, int y0, uint8_t& code, uint8_t& fg, uint8_t& bg) {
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
      code = g->code;
      fg = static_cast<uint8_t>(flip ? a : b);
      bg = static_cast<uint8_t>(flip ? b : a);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace {

bool overlap(int x1, int y1, int h1, int x2, int y2, int h2) {
  return x1 < x2 + 8 && x2 < x1 + 8 && y1 < y2 + h2 && y2 < y1 + h1;
}

}  // namespace

void CellPicture::find(const Pixels& px, int column, int row) {
  Found& f = found_[row * cell_columns + column];
  f = Found{};
  const GlyphIndex& index = glyph_index();
  const int x0 = column * 8, y0 = row * 16;
  uint8_t rows[16], a, b, fg, bg;
  // The more ink a glyph has, the more of the pixels it explains; the taller
  // one goes first among equals.
  auto score_of = [](const FontGlyph* g) {
    int ink = 0;
    for (int r = 0; r < g->height; ++r) ink += std::popcount(g->rows[r]);
    return static_cast<int16_t>(ink * 16 + g->height);
  };
  Glyph& grid = f.on_grid;
  grid.x = static_cast<int16_t>(x0);
  grid.y = static_cast<int16_t>(y0);
  if (read_block(px, x0, y0, 16, rows, a, b)) {
    if (a == b) {
      grid.bg = grid.fg = a;
      return;
    }
    if (const FontGlyph* g = match(index, 16, rows, a, b, true, fg, bg)) {
      grid = {Kind::glyph, g->code, fg, bg, g->bold, grid.x, grid.y, 16, score_of(g)};
      return;
    }
  }
  int ink = 0;
  if (underlined_glyph(px, x0, y0, grid.code, grid.fg, grid.bg, ink)) {
    grid.kind = Kind::underlined;
    grid.score = static_cast<int16_t>(ink * 16 + 16);
    return;
  }
  if (glyph_across_a_line(px, x0, y0, grid.code, grid.fg, grid.bg)) {
    grid.kind = Kind::glyph;
    grid.score = 16 * 16 + 16;
    return;
  }
  grid.kind = Kind::block;
  // The glyphs off the grid whose nearest cell this is, the best few kept.
  const Window window(px, x0, y0);
  for (const Candidate& c : candidates()) {
    const int x = x0 + c.dx, y = y0 + c.dy;
    if (!window.read(c.dx, c.dy, c.height, rows, a, b) || a == b) continue;
    const FontGlyph* g = match(index, c.height, rows, a, b, false, fg, bg);
    if (!g || continues_outside(px, x, y, c.height, g, fg)) continue;
    const Glyph found{Kind::placed, g->code, fg, bg, g->bold, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      c.height, score_of(g)};
    int at = f.count;
    while (at > 0 && f.off_grid[at - 1].score < found.score) --at;
    if (at >= Found::most) continue;
    for (int i = std::min(f.count, Found::most - 1); i > at; --i) f.off_grid[i] = f.off_grid[i - 1];
    f.off_grid[at] = found;
    f.count = std::min(f.count + 1, Found::most);
  }
}

// How much a glyph found at a cell explains: its own score, and much more
// when it is in line with a glyph found beside it (the same height and pixel
// row, 8 pixels on), as the letters of one text are: a dot of a small font
// would look as much like a dot of the large one.
int CellPicture::weight(int index, const Glyph& g) const {
  int weight = g.score;
  const int column = index % cell_columns;
  for (int side : {-1, 1}) {
    if (column + side < 0 || column + side >= cell_columns) continue;
    const Found& n = found_[index + side];
    auto beside = [&](const Glyph& o) { return o.x == g.x + 8 * side && o.y == g.y && o.height == g.height; };
    bool in_line = (n.on_grid.kind == Kind::glyph || n.on_grid.kind == Kind::underlined) && beside(n.on_grid);
    for (int i = 0; i < n.count && !in_line; ++i) in_line = beside(n.off_grid[i]);
    if (in_line) weight += 1000;
  }
  return weight;
}

// The glyphs found at a cell, with their weights; false when there are none.
template <typename F>
void CellPicture::each_glyph(int index, F&& f) const {
  const Found& n = found_[index];
  if (n.on_grid.kind == Kind::glyph || n.on_grid.kind == Kind::underlined) {
    f(n.on_grid, weight(index, n.on_grid));
    return;
  }
  for (int i = 0; i < n.count; ++i) f(n.off_grid[i], weight(index, n.off_grid[i]));
}

// Of what was found at a cell, what it shows: the weightiest glyph that does
// not overlap a weightier one of a neighbouring cell (of which it would be a
// part).
void CellPicture::choose(int column, int row) {
  const int index = row * cell_columns + column;
  const Found& f = found_[index];
  Glyph& out = chosen_[index];
  out = f.on_grid;
  if (f.on_grid.kind == Kind::uniform) return;
  out.kind = Kind::block;
  int best = -1;
  each_glyph(index, [&](const Glyph& g, int w) {
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc) {
        const int nr = row + dr, nc = column + dc;
        if ((!dr && !dc) || nr < 0 || nc < 0 || nr >= cell_rows || nc >= cell_columns) continue;
        const int ni = nr * cell_columns + nc;
        const Glyph* strongest = nullptr;
        int strongest_weight = -1;
        each_glyph(ni, [&](const Glyph& o, int ow) {
          if (ow > strongest_weight) {
            strongest = &o;
            strongest_weight = ow;
          }
        });
        if (strongest && overlap(g.x, g.y, g.height, strongest->x, strongest->y, strongest->height) &&
            (strongest_weight > w || (strongest_weight == w && ni < index)))
          return;
      }
    if (w > best) {
      best = w;
      out = g;
    }
  });
}

void CellPicture::render(const Pixels& px, int column, int row) {
  const Glyph& g = chosen_[row * cell_columns + column];
  TerminalCell& cell = cells_[row * cell_columns + column];
  cell = TerminalCell{};
  switch (g.kind) {
    case Kind::uniform:
      cell.fg = cell.bg = g.bg;
      return;
    case Kind::glyph:
    case Kind::underlined:
    case Kind::placed:
      cell.ch = cp437_glyph(g.code);
      cell.fg = g.fg;
      cell.bg = g.bg;
      cell.bold = g.bold;
      cell.underline = g.kind == Kind::underlined;
      return;
    case Kind::block: break;
  }
  // A blank between two words of a text drawn off the grid: the paper of the
  // glyph beside it, one cell on.
  for (int side : {-1, 1}) {
    const int nc = column + side;
    if (nc < 0 || nc >= cell_columns) continue;
    const Glyph& n = chosen_[row * cell_columns + nc];
    const int x = n.x - side * 8;
    if (n.kind != Kind::placed || x < 0 || x + 8 > screen_width) continue;
    bool blank = true;
    for (int y = n.y; y < n.y + n.height && blank; ++y)
      for (int i = 0; i < 8 && blank; ++i) blank = px[y][x + i] == n.bg;
    if (blank) {
      cell.fg = n.fg;
      cell.bg = n.bg;
      return;
    }
  }
  const int x0 = column * 8, y0 = row * 16;
  uint8_t v[16][8];
  for (int r = 0; r < 16; ++r) std::memcpy(v[r], &px[y0 + r][x0], 8);
  // Pixels of a glyph shown in a neighbouring cell count as that glyph's
  // background here.
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      const int nr = row + dr, nc = column + dc;
      if ((!dr && !dc) || nr < 0 || nc < 0 || nr >= cell_rows || nc >= cell_columns) continue;
      const Glyph& n = chosen_[nr * cell_columns + nc];
      if (n.kind != Kind::placed) continue;
      const int top = std::max<int>(n.y, y0), bottom = std::min<int>(n.y + n.height, y0 + 16);
      const int left = std::max<int>(n.x, x0), right = std::min<int>(n.x + 8, x0 + 8);
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) v[y - y0][x - x0] = n.bg;
    }
  cell = best_block(v);
}

const CellGrid& CellPicture::update(const Pixels& px) {
  constexpr int count = cell_columns * cell_rows;
  using Marks = std::array<bool, count>;
  auto spread = [](const Marks& from, int reach, Marks& to) {
    for (int i = 0; i < count; ++i) {
      if (!from[i]) continue;
      const int row = i / cell_columns, column = i % cell_columns;
      for (int r = std::max(row - reach, 0); r <= std::min(row + reach, cell_rows - 1); ++r)
        for (int c = std::max(column - reach, 0); c <= std::min(column + reach, cell_columns - 1); ++c)
          to[r * cell_columns + c] = true;
    }
  };
  Marks changed{};
  bool any = false;
  for (int i = 0; i < count; ++i) {
    const int row = i / cell_columns, column = i % cell_columns;
    bool differs = !valid_;
    for (int r = 0; r < 16 && !differs; ++r) {
      const size_t at = static_cast<size_t>(row * 16 + r) * screen_width + column * 8;
      differs = std::memcmp(&previous_[at], &px[row * 16 + r][column * 8], 8) != 0;
    }
    changed[i] = differs;
    any = any || differs;
  }
  if (!any) return cells_;
  // What is found at a cell depends on the pixels of its neighbours; what it
  // shows on what was found two cells around; its picture on its own pixels
  // and on what its neighbours show. Only what can have changed is done again.
  Marks to_find{}, found_changed{}, to_choose{}, chosen_changed{};
  spread(changed, 1, to_find);
  for (int i = 0; i < count; ++i) {
    if (!to_find[i]) continue;
    const Found before = found_[i];
    find(px, i % cell_columns, i / cell_columns);
    found_changed[i] = !valid_ || !(before == found_[i]);
  }
  spread(found_changed, 2, to_choose);
  for (int i = 0; i < count; ++i) {
    if (!to_choose[i]) continue;
    const Glyph before = chosen_[i];
    choose(i % cell_columns, i / cell_columns);
    chosen_changed[i] = !valid_ || !(before == chosen_[i]);
  }
  Marks to_render = changed;
  spread(chosen_changed, 1, to_render);
  for (int i = 0; i < count; ++i)
    if (to_render[i]) render(px, i % cell_columns, i / cell_columns);
  previous_.assign(&px[0][0], &px[0][0] + sizeof(Pixels));
  valid_ = true;
  return cells_;
}

void text_screen_cells(const Screen& s, CellGrid& cells) {
  for (int row = 0; row < cell_rows; ++row)
    for (int column = 0; column < cell_columns; ++column) {
      TerminalCell& cell = cells[row * cell_columns + column];
      cell = TerminalCell{};
      if (row >= text_rows) continue;
      const uint8_t ch = s.text_chars[row][column], attr = s.text_attrs[row][column];
      cell.ch = cp437_glyph(ch);
      cell.fg = attr & 15;
      cell.bg = (attr >> 4) & 7;
    }
}

}  // namespace vellux::platform
