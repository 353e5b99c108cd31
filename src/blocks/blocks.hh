// Whole-line blocks and the paste buffer, sort and align.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellux {

extern bool block_marked;                 // a block is marked
extern int32_t block_begin;               // first line of the block, 0 = not set
extern int32_t block_end;                 // last line of the block, 0 = not set
extern bool paste_filled;                 // the paste buffer can be pasted
extern std::vector<std::string> paste_lines;  // line k of the copied block at index k
extern int32_t paste_count;               // lines in the paste buffer

void mark_begin();
void mark_end();
void unmark_block();
void copy_block();
void paste_block();
void delete_block();
void remove_block_lines();

// The Block menu commands that redraw after their change.
void begin_command();
void end_command();
void unmark_command();
void sort_command();
void align_command();

void reset_block_globals();

}  // namespace vellux
