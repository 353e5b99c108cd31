#include "text/program.hh"

namespace vellux {

std::string default_utility_dir;

std::string title_text = program_title;
std::string config_name = "toolpath.cfg";
std::string utility_dir;
std::string eol_marker = "\x7f";
std::string esc_char = "\x1b";
std::string crlf = "\r\n";
std::string formfeed_char = "\x0c";
std::string underline_mark = "\xe6";
std::string italic_mark = "\xf7";
std::string emphasis_mark = "\xf0";
std::string date_text;
bool quit_flag = false;
int32_t cmdline_length = 0;
int32_t ems_free_pages = 0;
int32_t msgbox_unit = 16, msgbox_width = 400, msgbox_pad = 20;
uint8_t saved_red[16], saved_green[16], saved_blue[16];

}  // namespace vellux
