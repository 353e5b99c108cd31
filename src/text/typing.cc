#include "text/typing.hh"

namespace vellux {

// The editing keys come with their own work.
void type_character(int32_t) {}
void enter_command() {}
void split_line() {}
void tab_command() {}
void shift_tab_command() {}
void backspace_command() {}
void del_command() {}
void delete_empty_line() {}
void draw_revealed_line() {}
void join_next_line() {}

}  // namespace vellux
