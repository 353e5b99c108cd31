// The program-wide texts and flags: the title, the control characters of the
// text and the printer, the configuration's names, the end of the event loop.
// They sit in the bottom folder, so that every folder may read them;
// initialise() (core/startup.hh) sets each back to its start value.
#pragma once

#include <cstdint>
#include <string>

namespace vellux {

inline constexpr const char* program_title = "VELLUX v4.0";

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

}  // namespace vellux
