// Start-up: the fresh start of every subsystem, the configuration, the quit
// command and the exit path. The program-wide texts and flags it sets are in
// text/program.hh, included here for the files that take them from start-up.
#pragma once

#include <string>

#include "text/program.hh"

namespace vellux {

// Every global to its start value, the palette saved, the colours set, the
// text buffer sized from the free memory and emptied.
void initialise();
void save_palette();
void restore_palette();
// The utility directory from the first field of a configuration text; empty
// when the text holds no usable field.
std::string first_config_field(const std::string& text);
// Reads config_name from the current directory into utility_dir.
void read_configuration();
// max_lines and reserve_lines from a free-memory figure in bytes.
void size_buffer(long long free_bytes);

void quit_command();

// The whole program: checks, start-up, the event loop and the exit path.
int run_editor(int argc, char** argv);

}  // namespace vellux
