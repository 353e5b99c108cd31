// The text and the cursor: the line array, its limits and the editing state
// every command reads and changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/line_store.hh"

namespace vellux {

extern LineStore text_lines;  // line n at index n, indices 0..max_lines + 1
extern int32_t lines_used;    // lines in the text, at least 1
extern int32_t max_lines;     // the most lines the text may have, fixed at start
extern int32_t reserve_lines; // the rest of the quota: the largest paste buffer
extern int32_t line_quota;    // free memory / 82
extern int32_t cur_line;      // the current line, from 1
extern int32_t cur_col;       // the cursor column, 1..79 between commands
extern int32_t cur_row;       // the screen row of the current line, 3..30
extern std::string undo_line;     // the current line before the last typed character
extern std::string wrap_text;     // text carried between lines by wrapping and joining
extern int32_t typed_char;        // the character the current command types, 0 for none
extern std::string scratch_text;  // a text built just before it is drawn

// The window's top line: the line shown on row 3.
int32_t top_line();

void insert_line_at(int32_t index, std::string_view text);
void delete_line_at(int32_t index);
// Bookkeeping after `count` lines were inserted before / removed at `line`.
void lines_inserted(int32_t line, int32_t count);
void lines_deleted(int32_t line, int32_t count);
// Empties the text: one empty line, no block, the cursor at line 1, column 1, row 3.
void reset_text();

// The editing state not set by initialise's own steps, back to its start.
void reset_buffer_globals();

}  // namespace vellux
