// The command dispatcher: every key and menu choice, selected by its code.
#pragma once

#include <cstdint>

namespace vellux {

extern int32_t command_code;  // a menu entry's index or a key code (scan x 256 + ASCII)

// Runs the command of command_code between the common beginning and ending.
void dispatch_command();

}  // namespace vellux
