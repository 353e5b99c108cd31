// Typing, word wrap, Enter, split, Tab, Backspace and Del with their joins.
#pragma once

#include <cstdint>

namespace vellux {

// The typing step of the dispatcher's common ending: c is 12 or 32..255.
void type_character(int32_t c);
void enter_command();
void split_line();        // Ctrl+Backspace
void tab_command();
void shift_tab_command();
void backspace_command();
void del_command();
void delete_empty_line();
void draw_revealed_line();
void join_next_line();

}  // namespace vellux
