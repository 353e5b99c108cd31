// Undo, the text and insert modes, and the ten line marks.
#pragma once

#include <cstdint>

namespace vellux {

extern bool insert_mode;         // insert (true) or overwrite typing
extern bool text_mode;           // page-oriented status line
extern int32_t line_marks[11];   // mark k (1..10) at index k

void undo_command();
void text_mode_command();
void insert_command();
void set_mark(int k);
void go_to_mark(int k);
void goto_mark_line();

}  // namespace vellux
