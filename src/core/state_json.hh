// The editor's state as JSON for the headless state command: every global a
// test may ask for, under its own name, and the text as "lines".
#pragma once

#include <string>

namespace vellux {

std::string state_json();
void set_state_writer_for_scripts();

}  // namespace vellux
