// Whole-line blocks and the paste buffer, sort and align. The block's ends
// (block_marked, block_begin, block_end) are in text/block_marks.hh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/block_marks.hh"
#include "text/line_store.hh"

namespace vellux {

extern bool paste_filled;      // the paste buffer can be pasted
extern LineStore paste_lines;  // line k of the copied block at index k, indices 0..paste_count
extern int32_t paste_count;    // lines in the paste buffer

void mark_begin();
void mark_end();
void copy_block();
void paste_block();
void delete_block();
void remove_block_lines();

// The work of Copy and Paste without their questions: the lines first..last
// into the paste buffer, and the paste buffer in front of the cursor line.
void fill_paste_buffer(int32_t first, int32_t last);
void insert_paste_buffer();

// The Block menu commands that redraw after their change.
void begin_command();
void end_command();
void unmark_command();
void sort_command();
void align_command();

// The order of Sort: bytes as unsigned values, a line before any longer line
// it begins.
bool line_less(std::string_view a, std::string_view b);
// Sorts lines left..right of text_lines (left <= right, both within the text).
void sort_lines(int32_t left, int32_t right);

// Align's re-flow of a gathered run (the trimmed lines, each followed by one
// space) into lines of at most `width` characters (1..79); a word longer than
// the width stands on a line of its own, broken after 79 characters.
std::vector<std::string> break_into_lines(std::string_view gathered, int32_t width);
void align_block();

void reset_block_globals();

}  // namespace vellux
