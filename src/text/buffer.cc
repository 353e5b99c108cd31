/*
 * Holds the text, cursor and block state as globals. insert_line_at and delete_line_at change only
 * the stored lines; lines_inserted and lines_deleted separately adjust the line count and block
 * ends.
 */
#include "text/buffer.hh"

#include <algorithm>

#include "text/block_marks.hh"

namespace vellux {

LineStore text_lines;
int32_t lines_used = 1;
int32_t max_lines = 100;
int32_t reserve_lines = 0;
int32_t line_quota = 0;
int32_t cur_line = 1;
int32_t cur_col = 1;
int32_t cur_row = 3;
std::string undo_line;
std::string wrap_text;
int32_t typed_char = 0;
std::string scratch_text;

// Row 3 shows the top line: cur_line 20 on cur_row 15 gives 8.
int32_t top_line() { return std::max(1, cur_line - cur_row + 3); }

void insert_line_at(int32_t index, std::string_view text) { text_lines.insert_at(index, text); }

void delete_line_at(int32_t index) { text_lines.remove_at(index); }

void lines_inserted(int32_t line, int32_t count) {
  // The old count is the limit: with 10 lines, a block_begin pushed to 11 drops the block, while
  // block_end is held at 10.
  const int32_t before = lines_used;
  if (line <= block_begin) {
    block_begin += count;
    if (block_begin > before) {
      block_marked = false;
      block_begin = 0;
      block_end = 0;
    }
  }
  if (line <= block_end) {
    block_end += count;
    if (block_end > before) block_end = before;
  }
  lines_used += count;
}

void lines_deleted(int32_t line, int32_t count) {
  if (line <= block_begin) {
    block_begin -= count;
    if (block_begin < 1) block_begin = 1;
  }
  if (line <= block_end) {
    block_end -= count;
    if (block_end < 1) {
      block_marked = false;
      block_begin = 0;
      block_end = 0;
    }
  }
  lines_used -= count;
  // block_range clamps to 1..lines_used, which needs a count of at least 1.
  if (lines_used < 1) lines_used = 1;
}

void reset_text() {
  text_lines.reset(max_lines + 1);
  block_marked = false;
  block_begin = 0;
  block_end = 0;
  cur_line = 1;
  lines_used = 1;
  cur_row = 3;
  cur_col = 1;
}

void reset_buffer_globals() {
  undo_line.clear();
  wrap_text.clear();
  typed_char = 0;
  scratch_text.clear();
}

}  // namespace vellux
