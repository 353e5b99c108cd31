#include "text/modes.hh"

namespace vellux {

bool insert_mode = false;
bool text_mode = false;
int32_t line_marks[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// These come with the editing keys.
void undo_command() {}
void text_mode_command() {}
void insert_command() {}
void set_mark(int) {}
void go_to_mark(int) {}
void goto_mark_line() {}

}  // namespace vellux
