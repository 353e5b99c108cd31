#include "platform/hosts/terminal/picture.hh"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/codepage.hh"
#include "platform/hosts/terminal/blocks.hh"
#include "platform/hosts/terminal/glyphs.hh"

namespace vellux::platform {

namespace {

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

// A character drawn as text outweighs any found in the pixels.
constexpr int16_t drawn_weight = 30000;

// A glyph whose ink lies in two pixel rows or columns or fewer ('_', '-',
// '|', '.'): off the grid, the pixels of a frame or a bar's edge look as
// much like it, and text that is drawn as such is shown from what was drawn.
bool line_like(int height, uint8_t code) {
  static const auto table = [] {
    std::array<std::array<bool, 256>, 3> t{};
    const int heights[] = {16, 14, 8};
    for (int hi = 0; hi < 3; ++hi)
      for (int k = 0; k < 256; ++k) {
        const unsigned char* g = glyph(heights[hi], static_cast<unsigned char>(k));
        unsigned columns = 0;
        int rows = 0;
        for (int r = 0; r < heights[hi]; ++r) {
          columns |= g[r];
          rows += g[r] != 0;
        }
        t[hi][k] = rows <= 2 || std::popcount(columns) <= 2;
      }
    return t;
  }();
  return table[height == 16 ? 0 : height == 14 ? 1 : 2][code];
}

// The more ink a glyph has, the more of the pixels it explains; the taller
// one goes first among equals.
int16_t score_of(const Recognised& r, int height) { return static_cast<int16_t>(r.ink * 16 + height); }

bool overlap(int x1, int y1, int h1, int x2, int y2, int h2) {
  return x1 < x2 + 8 && x2 < x1 + 8 && y1 < y2 + h2 && y2 < y1 + h1;
}

}  // namespace

bool drawn_still_stands(const Pixels& px, const DrawnChar& d, uint8_t& fg, uint8_t& bg, bool& underline) {
  const unsigned char* rows = glyph(d.height, d.code);
  const int h = d.height;
  auto bits_of = [&](int r) {
    unsigned bits = rows[r];
    if (d.bold) bits |= bits >> 1;
    return bits & 0xFFu;
  };
  auto on_screen = [](int x, int y) { return x >= 0 && y >= 0 && x < screen_width && y < screen_height; };
  // Most often the pixels are still what was drawn: eight at a time.
  if (d.x >= 0 && d.y >= 0 && d.x + 8 <= screen_width && d.y + h <= screen_height) {
    static const auto masks = [] {  // a row's bits as eight bytes, in pixel order
      std::array<uint64_t, 256> m{};
      for (int bits = 0; bits < 256; ++bits) {
        uint8_t bytes[8];
        for (int c = 0; c < 8; ++c) bytes[c] = bits & (0x80 >> c) ? 0xFF : 0;
        std::memcpy(&m[static_cast<size_t>(bits)], bytes, 8);
      }
      return m;
    }();
    const uint64_t ink = uint64_t{0x0101010101010101} * d.fg, paper = uint64_t{0x0101010101010101} * d.bg;
    bool same = true, any_ink = false, any_paper = false;
    for (int r = 0; r < h && same; ++r) {
      const unsigned bits = bits_of(r);
      const uint64_t m = masks[bits];
      const uint64_t expected = (ink & m) | (paper & ~m);
      uint64_t got;
      std::memcpy(&got, &px[d.y + r][d.x], 8);
      same = got == expected;
      any_ink = any_ink || bits != 0;
      any_paper = any_paper || bits != 0xFF;
    }
    if (same) {
      bg = any_paper ? d.bg : 0;
      fg = any_ink || d.fg != d.bg ? d.fg : bg;
      underline = false;
      return !any_ink || fg != bg;
    }
  }
  int ink_count[16] = {}, paper_count[16] = {};
  bool any_ink = false;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < 8; ++c) {
      const int x = d.x + c, y = d.y + r;
      if (!on_screen(x, y)) continue;
      const bool ink = bits_of(r) & (0x80u >> c);
      any_ink = any_ink || ink;
      ++(ink ? ink_count : paper_count)[px[y][x]];
    }
  fg = static_cast<uint8_t>(std::max_element(ink_count, ink_count + 16) - ink_count);
  bg = static_cast<uint8_t>(std::max_element(paper_count, paper_count + 16) - paper_count);
  if (!any_ink) fg = d.fg == d.bg ? bg : d.fg;
  else if (fg == bg) return false;
  // The pixel rows and columns that differ from the glyph in these colours.
  unsigned bad_rows = 0, bad_columns = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < 8; ++c) {
      const int x = d.x + c, y = d.y + r;
      if (!on_screen(x, y)) continue;
      if (px[y][x] != ((bits_of(r) & (0x80u >> c)) ? fg : bg)) {
        bad_rows |= 1u << r;
        bad_columns |= 1u << c;
      }
    }
  underline = false;
  if (!bad_rows) return true;
  const unsigned bottom_two = 3u << (h - 2);
  // A blank crossed by anything is that thing rather than a blank, but for
  // the insert cursor's bar under it.
  if (!any_ink) {
    if (bad_rows & ~bottom_two) return false;
    int bar = -1;
    for (int r = h - 2; r < h; ++r)
      for (int c = 0; c < 8; ++c) {
        const int x = d.x + c, y = d.y + r;
        if (!(bad_rows >> r & 1) || !on_screen(x, y)) continue;
        if (bar >= 0 && px[y][x] != bar) return false;
        bar = px[y][x];
      }
    fg = static_cast<uint8_t>(bar);
    underline = true;
    return true;
  }
  if ((bad_rows & ~bottom_two) == 0) {
    underline = true;
    return true;
  }
  return std::popcount(bad_rows) <= 2 || std::popcount(bad_columns) <= 2;
}

const CellPicture::Own& CellPicture::own(const Pixels& px, int column, int row) {
  Own& o = reuse_ ? own_[row * cell_columns + column] : fresh_own_;
  if (reuse_ && o.known) return o;
  o = Own{};
  o.known = true;
  const int x0 = column * 8, y0 = row * 16;
  const uint64_t all = uint64_t{0x0101010101010101} * px[y0][x0];
  bool one_colour = true;
  for (int r = 0; r < 16 && one_colour; ++r) {
    uint64_t eight;
    std::memcpy(&eight, &px[y0 + r][x0], 8);
    one_colour = eight == all;
  }
  if (one_colour) o.uniform = static_cast<int8_t>(px[y0][x0]);
  o.plain = one_colour || plain_on_grid(px, x0, y0);
  return o;
}

// Memos are emptied when full: what a screen shows again and again is
// soon in them again.
// (At most about half a megabyte.)
constexpr size_t memo_most = 512;

OnGrid CellPicture::on_grid(const Pixels& px, int column, int row, Recognised& r) {
  const int x0 = column * 8, y0 = row * 16;
  if (!reuse_) return recognise_cell(px, x0, y0, r);
  CellKey key;
  for (int i = 0; i < 16; ++i) std::memcpy(&key[static_cast<size_t>(i)], &px[y0 + i][x0], 8);
  auto known = cell_memo_.find(key);
  if (known == cell_memo_.end()) {
    if (cell_memo_.size() >= memo_most) cell_memo_.clear();
    OnGridFound found;
    found.kind = recognise_cell(px, x0, y0, found.r);
    known = cell_memo_.emplace(key, found).first;
  }
  r = known->second.r;
  return known->second.kind;
}

void CellPicture::search_off_grid(const Pixels& px, int column, int row, Found& f) {
  const int x0 = column * 8, y0 = row * 16;
  auto search = [&](OffGrid& out) {
    const GlyphWindow window(px, x0, y0);
    Recognised r;
    for (const Candidate& c : candidates()) {
      if (!window.recognise(c.dx, c.dy, c.height, r) || line_like(c.height, r.code)) continue;
      const Glyph found{Kind::placed, r.code, r.fg, r.bg, r.bold, c.dx, c.dy, c.height, false, score_of(r, c.height)};
      int at = out.count;
      while (at > 0 && out.glyphs[at - 1].score < found.score) --at;
      if (at >= Found::most) continue;
      for (int i = std::min(out.count, Found::most - 1); i > at; --i) out.glyphs[i] = out.glyphs[i - 1];
      out.glyphs[at] = found;
      out.count = std::min(out.count + 1, Found::most);
    }
  };
  OffGrid result;
  if (reuse_) {
    // The pixels the search reads: the glyphs' blocks around the cell and
    // the rows just beyond them.
    WindowKey key;
    auto* bytes = reinterpret_cast<uint8_t*>(key.data());
    const int left = x0 - GlyphWindow::left, top = y0 - GlyphWindow::above - 1;
    for (int r = 0; r < window_height; ++r) {
      const int y = top + r;
      if (y >= 0 && y < screen_height && left >= 0 && left + window_width <= screen_width) {
        std::memcpy(bytes + r * window_width, &px[y][left], window_width);
        continue;
      }
      for (int c = 0; c < window_width; ++c) {
        const int x = left + c;
        const bool on_screen = x >= 0 && y >= 0 && x < screen_width && y < screen_height;
        bytes[r * window_width + c] = on_screen ? px[y][x] : 0xFF;
      }
    }
    auto known = memo_.find(key);
    if (known == memo_.end()) {
      if (memo_.size() >= memo_most) memo_.clear();
      known = memo_.emplace(key, OffGrid{}).first;
      search(known->second);
    }
    result = known->second;
  } else {
    search(result);
  }
  f.count = result.count;
  for (int i = 0; i < result.count; ++i) {
    f.off_grid[i] = result.glyphs[i];
    f.off_grid[i].x = static_cast<int16_t>(f.off_grid[i].x + x0);
    f.off_grid[i].y = static_cast<int16_t>(f.off_grid[i].y + y0);
  }
}

void CellPicture::find(const Pixels& px, int column, int row) {
  Found& f = found_[row * cell_columns + column];
  f = Found{};
  const int x0 = column * 8, y0 = row * 16;
  Glyph& grid = f.on_grid;
  grid.x = static_cast<int16_t>(x0);
  grid.y = static_cast<int16_t>(y0);
  // What was drawn here as text, the newest that still stands.
  const DrawnCell& drawn = drawn_at(column, row);
  for (int i = 0; i < drawn.count; ++i) {
    const DrawnChar& d = drawn.chars[i];
    uint8_t fg, bg;
    bool underline;
    if (!drawn_still_stands(px, d, fg, bg, underline)) continue;
    grid = {Kind::drawn, d.code, fg, bg, d.bold, d.x, d.y, d.height, underline, drawn_weight};
    return;
  }
  Recognised r;
  const Own& mine = own(px, column, row);
  const OnGrid kind = mine.uniform >= 0 ? OnGrid::uniform : on_grid(px, column, row, r);
  switch (kind) {
    case OnGrid::uniform: {
      grid.fg = grid.bg = mine.uniform >= 0 ? static_cast<uint8_t>(mine.uniform) : r.bg;
      // A glyph off the grid may have all its ink in a neighbouring cell and
      // this one for its nearest (a quote mark at the end of a word): look
      // for one when a neighbour is neither one colour nor a glyph on the grid.
      bool plain = true;
      for (int dr = -1; dr <= 1 && plain; ++dr)
        for (int dc = -1; dc <= 1 && plain; ++dc) {
          const int nr = row + dr, nc = column + dc;
          if ((dr || dc) && nr >= 0 && nc >= 0 && nr < cell_rows && nc < cell_columns)
            plain = own(px, nc, nr).plain;
        }
      if (plain) return;
      break;
    }
    case OnGrid::glyph:
    case OnGrid::underlined:
      grid = {kind == OnGrid::underlined ? Kind::underlined : Kind::glyph,
              r.code, r.fg, r.bg, r.bold, grid.x, grid.y, 16, kind == OnGrid::underlined, score_of(r, 16)};
      return;
    case OnGrid::none:
      grid.kind = Kind::block;
      break;
  }
  // The glyphs off the grid whose nearest cell this is, the best few kept.
  search_off_grid(px, column, row, f);
}

// How much a glyph found at a cell explains: its own score, and much more
// when it is in line with a glyph found beside it (the same height and pixel
// row, 8 pixels on), as the letters of one text are: a dot of a small font
// would look as much like a dot of the large one.
int CellPicture::weight(int index, const Glyph& g) const {
  if (g.kind == Kind::drawn) return g.score;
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
  if (n.on_grid.kind == Kind::glyph || n.on_grid.kind == Kind::underlined || n.on_grid.kind == Kind::drawn) {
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
  if (f.on_grid.kind == Kind::drawn || (f.on_grid.kind == Kind::uniform && !f.count)) return;
  if (f.on_grid.kind != Kind::uniform) out.kind = Kind::block;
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
    case Kind::drawn:
      cell.ch = cp437_glyph(g.code);
      cell.fg = g.fg;
      cell.bg = g.bg;
      cell.bold = g.bold;
      cell.underline = g.underline;
      return;
    case Kind::block: break;
  }
  // A blank between two words of a text drawn off the grid: glyphs in line
  // on both sides, and the paper of their colour between them.
  if (column > 0 && column + 1 < cell_columns) {
    const Glyph& l = chosen_[row * cell_columns + column - 1];
    const Glyph& r = chosen_[row * cell_columns + column + 1];
    const int x = l.x + 8;
    bool blank = l.kind == Kind::placed && r.kind == Kind::placed && r.x == x + 8 && r.y == l.y &&
                 r.height == l.height && r.bg == l.bg;
    for (int y = l.y; y < l.y + l.height && blank; ++y)
      for (int i = 0; i < 8 && blank; ++i) blank = px[y][x + i] == l.bg;
    if (blank) {
      cell.fg = cell.bg = l.bg;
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
      if (n.kind != Kind::placed && n.kind != Kind::drawn) continue;
      const int top = std::max<int>(n.y, y0), bottom = std::min<int>(n.y + n.height, y0 + 16);
      const int left = std::max<int>(n.x, x0), right = std::min<int>(n.x + 8, x0 + 8);
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) v[y - y0][x - x0] = n.bg;
    }
  cell = best_block(v);
}

const CellGrid& CellPicture::update(const Pixels& px, const Given& given) {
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
  bool left_any = false;
  for (int i = 0; i < count; ++i) left_any = left_any || left_[i];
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
  if (!any && !left_any) return cells_;
  for (int i = 0; i < count; ++i)
    if (changed[i]) own_[i].known = false;
  // What is found at a cell depends on the pixels of its neighbours; what it
  // shows on what was found two cells around; its picture on its own pixels
  // and on what its neighbours show. Only what can have changed is done again.
  Marks to_find{}, found_changed{}, to_choose{}, chosen_changed{};
  spread(changed, 1, to_find);
  // The cells the widgets give are not searched while they do; those left
  // before and given no more are searched now.
  constexpr int many = 64;
  CellMarks skip{};
  if (given && (left_any || std::count(to_find.begin(), to_find.end(), true) >= many)) {
    CellMarks marks;
    given(marks);
    // What a cell shows depends on what was found up to two rows and three
    // columns away: only cells that far inside what the widgets give are
    // left, so that every other cell comes out as if all were searched.
    for (int i = 0; i < count; ++i) {
      const int row = i / cell_columns, column = i % cell_columns;
      bool inside = true;
      for (int r = std::max(row - 2, 0); r <= std::min(row + 2, cell_rows - 1) && inside; ++r)
        for (int c = std::max(column - 3, 0); c <= std::min(column + 3, cell_columns - 1) && inside; ++c)
          inside = marks[static_cast<size_t>(r * cell_columns + c)];
      skip[static_cast<size_t>(i)] = inside;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (left_[i] && !skip[i]) to_find[i] = true;
    if (!to_find[i]) continue;
    const Found before = found_[i];
    left_[i] = skip[i];
    if (skip[i]) {
      const int column = i % cell_columns, row = i / cell_columns;
      Found& f = found_[i];
      f = Found{};
      f.on_grid.x = static_cast<int16_t>(column * 8);
      f.on_grid.y = static_cast<int16_t>(row * 16);
      f.on_grid.fg = f.on_grid.bg = px[row * 16][column * 8];
    } else {
      find(px, i % cell_columns, i / cell_columns);
    }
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
