// The marked block's ends: line numbers into the text that follow the lines
// inserted and removed before them (lines_inserted, lines_deleted in
// text/buffer.hh). The Block commands (blocks/) set them; the window and the
// editing keys read them.
#pragma once

#include <cstdint>

namespace vellux {

extern bool block_marked;    // a block is marked
extern int32_t block_begin;  // first line of the block, 0 = not set
extern int32_t block_end;    // last line of the block, 0 = not set

// The lines a block command works on: a block with only one end set is that
// one line, and numbers past the text are taken back to its last line. False
// when no block is marked.
bool block_lines(int32_t& first, int32_t& last);
// The same lines whether or not the block is marked; false when neither end is set.
bool block_range(int32_t& first, int32_t& last);
// True when the text window shows `line` in the block colours: the lines
// block_lines gives, whether or not the block is marked (Sort keeps the two
// numbers of an unmarked block).
bool line_in_block(int32_t line);

void unmark_block();

}  // namespace vellux
