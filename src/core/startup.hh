// Start-up, the program-wide settings and texts, the quit command and the
// exit path.
#pragma once

#include <cstdint>
#include <string>

namespace vellux {

extern std::string title_text;     // "VELLUX v4.0", first part of every alert
extern std::string config_name;    // "toolpath.cfg"
extern std::string utility_dir;    // directory of the external utilities
extern std::string eol_marker;     // character 127, drawn after each line end
extern std::string esc_char;       // character 27
extern std::string crlf;           // characters 13, 10
extern std::string formfeed_char;  // character 12
extern std::string underline_mark; // character 230
extern std::string italic_mark;    // character 247
extern std::string emphasis_mark;  // character 240
extern std::string date_text;      // the date at start, for the clock
extern bool quit_flag;             // true ends the event loop
extern int32_t cmdline_length;     // length of the command tail before stripping
extern int32_t ems_free_pages;     // free expanded-memory pages (none here)
extern int32_t msgbox_unit, msgbox_width, msgbox_pad;  // progress window geometry
extern uint8_t saved_red[16], saved_green[16], saved_blue[16];  // the palette at start

// The utilities shipped with the editor (beside the program, or where it
// is installed), ending in "/"; "toolpath.cfg" names another directory.
extern std::string default_utility_dir;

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
