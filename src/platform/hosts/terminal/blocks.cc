#include "platform/hosts/terminal/blocks.hh"

#include <algorithm>
#include <bit>

namespace vellux::platform {

namespace {

// Thin lines (one or two pixels wide, solid or dotted, in one or two colours)
// on the paper: frames, separators, the dotted drag rectangle, as box drawing
// characters. A line alone along the cell's top or bottom pixel row is the lit
// or shaded edge of a filled area (a raised bar) and shows nothing. False when
// the cell holds anything else.
bool thin_lines(const uint8_t (&v)[16][8], uint8_t paper, TerminalCell& out) {
  int counts[16] = {};
  unsigned in_row[16] = {}, in_column[8] = {};
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) {
      if (v[r][c] == paper) continue;
      ++counts[v[r][c]];
      in_row[r] |= 1u << c;
      in_column[c] |= 1u << r;
    }
  const int ink = static_cast<int>(std::max_element(counts, counts + 16) - counts);
  if (!counts[ink]) return false;
  int colours = 0;
  for (int n : counts) colours += n > 0;
  if (colours > 2) return false;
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
  if (!band(in_row, 16, 4, top, bottom) || !band(in_column, 8, 8, left, right)) return false;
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
    if (dotted(in_row[top])) {
      out.ch = U'\u2508';
    } else if (top == 0 || bottom == 15) {
      out.ch = U' ';
      out.fg = paper;
    } else {
      out.ch = U'\u2500';
    }
    return true;
  }
  if (top < 0) {  // a vertical line alone
    out.ch = dotted(in_column[left]) ? U'\u250A' : U'\u2502';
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
  if (counts[most] == 128) return best;
  TerminalCell lines;
  if (thin_lines(v, static_cast<uint8_t>(most), lines)) return lines;
  return best;
}

}  // namespace vellux::platform
