/*
 * Keeps the block as two line numbers, 0 meaning unset, and resolves them on demand into an
 * ordered range inside the text.
 */
#include "text/block_marks.hh"

#include <algorithm>

#include "text/buffer.hh"

namespace vellux {

bool block_marked = false;
int32_t block_begin = 0;
int32_t block_end = 0;

bool block_range(int32_t& first, int32_t& last) {
  first = block_begin != 0 ? block_begin : block_end;
  last = block_end != 0 ? block_end : block_begin;
  if (first < 1 && last < 1) return false;
  // Raising last to at least first keeps the range ordered: ends 8 and 5 in a ten-line text give
  // 8..8.
  first = std::clamp(first, 1, lines_used);
  last = std::clamp(last, first, lines_used);
  return true;
}

bool block_lines(int32_t& first, int32_t& last) { return block_marked && block_range(first, last); }

bool line_in_block(int32_t line) {
  int32_t first = 0, last = 0;
  return block_range(first, last) && first <= line && line <= last;
}

void unmark_block() {
  block_marked = false;
  block_begin = 0;
  block_end = 0;
}

}  // namespace vellux
