#include "platform/hosts/terminal/blocks.hh"

#include <algorithm>
#include <bit>
#include <vector>

namespace vellux::platform {

namespace {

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

}  // namespace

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

}  // namespace vellux::platform
