// Undo, the text and insert modes, and the ten line marks. The two modes
// (insert_mode, text_mode) are in screen/window.hh, which draws by them.
#pragma once

#include <cstdint>

#include "screen/window.hh"

namespace vellux {

extern int32_t line_marks[11];   // mark k (1..10) at index k

void undo_command();
void text_mode_command();
void insert_command();
void set_mark(int k);
void go_to_mark(int k);
void goto_mark_line();

}  // namespace vellux
