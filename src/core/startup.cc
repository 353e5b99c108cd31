#include "core/startup.hh"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "blocks/blocks.hh"
#include "core/command_line.hh"
#include "core/dispatch.hh"
#include "core/menu.hh"
#include "core/state_json.hh"
#include "edit/modes.hh"
#include "files/files.hh"
#include "platform/console.hh"
#include "platform/desktop.hh"
#include "platform/codepage.hh"
#include "platform/dos.hh"
#include "platform/events.hh"
#include "platform/files.hh"
#include "platform/host.hh"
#include "platform/log.hh"
#include "platform/pointer.hh"
#include "platform/process.hh"
#include "platform/screen.hh"
#include "platform/signals.hh"
#include "platform/sound.hh"
#include "platform/ui/ui_colours.hh"
#include "print/layout.hh"
#include "screen/alerts.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "tools/about.hh"
#include "tools/settings.hh"
#include "tools/tools.hh"

namespace vellux {

namespace {
bool palette_saved = false;
}  // namespace

void save_palette() {
  for (int reg = 0; reg < 16; ++reg) {
    int r, g, b;
    platform::read_dac(reg, r, g, b);
    saved_red[reg] = static_cast<uint8_t>(r);
    saved_green[reg] = static_cast<uint8_t>(g);
    saved_blue[reg] = static_cast<uint8_t>(b);
  }
  palette_saved = true;
}

void restore_palette() {
  for (int reg = 0; reg < 16; ++reg) platform::write_dac(reg, saved_red[reg], saved_green[reg], saved_blue[reg]);
}

void size_buffer(long long free_bytes) {
  // A text needs room to be edited at all: the quota never falls below the
  // 112 lines that give 100 lines of text.
  constexpr int32_t smallest_quota = 112;
  if (free_bytes < 0) free_bytes = 0;
  line_quota = std::max(static_cast<int32_t>(free_bytes / 82), smallest_quota);
  max_lines = static_cast<int32_t>(line_quota * 0.9);
  reserve_lines = line_quota - max_lines;
}

void initialise() {
  // The menu bar that a utility or the shell hands back.
  set_menu_installer(install_menu);
  // The tables, emptied.
  menu_entries.assign(menu_entry_count, std::string());
  std::memset(saved_red, 0, sizeof saved_red);
  std::memset(saved_green, 0, sizeof saved_green);
  std::memset(saved_blue, 0, sizeof saved_blue);
  paste_lines.reset(1);
  // The control characters the text and the printer use.
  eol_marker = "\x7f";
  esc_char = "\x1b";
  crlf = "\r\n";
  reset_print_layout();
  // The modes.
  clear_on_read = true;
  progress_shown = false;
  insert_mode = false;
  eol_shown = true;
  colour_flip = true;
  text_mode = false;
  quit_flag = false;
  // The form feed and the marks of emphasis, underline and italics in the text.
  formfeed_char = "\x0c";
  underline_mark = "\xe6";
  italic_mark = "\xf7";
  emphasis_mark = "\xf0";
  // The marks and the cursor at the top of an empty text.
  for (int32_t& mark : line_marks) mark = 1;
  cur_line = 1;
  lines_used = 1;
  cur_col = 1;
  cur_row = window_first_row;
  match_count = 0;
  // The colours and the progress window.
  colour_white = 15;
  colour_black = 0;
  colour_red = 4;
  colour_yellow = 14;
  colour_dark_grey = 8;
  colour_blue = 1;
  colour_light_grey = 7;
  colour_light_blue = 9;
  msgbox_unit = 16;
  msgbox_width = 400;
  msgbox_pad = 20;
  // The date for the clock and the text font.
  date_text = make_date_text();
  char_height = 16;
  char_width = 8;
  file_dir = current_directory_text();
  // The palette kept for the way out, and the screen colours.
  save_palette();
  platform::reset_ui_colour_table();
  platform::reset_desktop();
  set_ui_colours();
  set_normal_colours();
  // The text buffer, sized from the free memory, and emptied.
  size_buffer(platform::largest_free_memory());
  paste_filled = false;
  reset_text();
  // There is no expanded memory and no swap directory.
  ems_free_pages = platform::ems_free_pages();
  // The key repeat.
  repeat_delay = 1;
  repeat_rate = 1;
  platform::set_typematic(repeat_delay - 1, repeat_rate - 1);

  // The state of the other subsystems, for a start from scratch.
  title_text = program_title;
  config_name = "toolpath.cfg";
  default_utility_dir = platform::shipped_utility_dir();
  utility_dir = default_utility_dir;
  file_name.clear();
  cmdline_length = 0;
  alert_choice = 0;
  command_code = 0;
  reset_buffer_globals();
  reset_block_globals();
  reset_file_globals();
  reset_search_globals();
}

std::string first_config_field(const std::string& text) {
  std::string field;
  size_t at = 0;
  const size_t limit = std::min<size_t>(text.size(), 256);
  if (at < limit && text[at] == '"') {
    ++at;
    while (at < limit && text[at] != '"' && text[at] != '\n') field += text[at++];
  } else {
    while (at < limit && text[at] != ',' && text[at] != '\n') field += text[at++];
  }
  if (!field.empty() && field.back() == '\r') field.pop_back();
  // A field with control bytes is not a directory (a binary file, say).
  for (unsigned char c : field)
    if (c < 32 || c == 127) return {};
  return field;
}

void read_configuration() {
  config_name = "toolpath.cfg";
  utility_dir = default_utility_dir;
  if (!platform::file_exists(config_name)) return;
  std::string text;
  if (!platform::read_file_start(config_name, 512, text)) return;
  std::string field = first_config_field(text);
  if (!field.empty()) utility_dir = field;
}

void quit_command() {
  quit_flag = true;
  if (!text_present()) return;  // one empty line: nothing to lose
  int choice = show_alert(Sound::attention, 1, "||Data in memory! Quit ...   ", 1,
                          "/w _Save|_No save|_Abort");
  if (choice == 3) {
    quit_flag = false;
  } else if (choice == 1) {
    // The program ends only when the text was written or the user cancelled
    // the save; when writing failed, editing goes on and nothing is lost.
    if (save_lines(1, lines_used, "File") == SaveOutcome::failed) quit_flag = false;
  }
}

namespace {

// The options are answered here, before anything starts; false when the
// program should end at once, with the exit code in `code`.
bool take_command_line(int argc, char** argv, std::string& tail, int& code) {
  CommandLine line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLineAction::help: std::fputs(help_text, stdout); code = 0; return false;
    case CommandLineAction::version: std::fputs(version_text, stdout); code = 0; return false;
    case CommandLineAction::usage_error:
      std::fprintf(stderr, "%s\n%s\n", platform::terminal_safe(line.message).c_str(), usage_line);
      code = 2;
      return false;
    case CommandLineAction::run: break;
  }
  tail = line.tail;
  return true;
}

// The file named on the command line, after the about box.
void open_command_line_file() {
  if (cmdline_length != 0 && !platform::file_exists(file_name)) {
    show_alert(Sound::bell, 3, "||'" + file_name + "'| not found! ", 1, "_OK!");
    cmdline_length = 0;
    file_name.clear();
    return;
  }
  size_t slash = file_name.rfind('/');
  file_dir = slash == std::string::npos ? "" : file_name.substr(0, slash + 1);
  if (slash != std::string::npos) file_name.erase(0, slash + 1);
  if (!file_name.empty()) {
    read_or_merge();
  } else {
    cmdline_length = 0;
    file_name.clear();
  }
}

[[noreturn]] void exit_path() {
  end_recovery_file();
  if (palette_saved) restore_palette();
  platform::select_video_mode(platform::mode_text);
  platform::exit_program(0);
}

}  // namespace

int run_editor(int argc, char** argv) {
  std::string tail;
  if (int code = 0; !take_command_line(argc, argv, tail, code)) return code;
  platform::set_command_tail(tail);

  if (const char* log = std::getenv("VELLUX_LOG"); log && *log) {
    if (!platform::open_log(log))
      std::fprintf(stderr, "vellux: cannot write the log %s\n", platform::terminal_safe(log).c_str());
  }
  set_state_writer_for_scripts();

  std::string error;
  switch (platform::open_host(error)) {
    case platform::HostOpening::invalid:
      std::fprintf(stderr, "vellux: %s\n", platform::terminal_safe(error).c_str());
      return 2;
    case platform::HostOpening::unavailable:
      // No display: the alert goes to standard error.
      std::fprintf(stderr, "\a%s requires VGA!!!   [Abort]\n(%s)\n", title_text.c_str(),
                   platform::terminal_safe(error).c_str());
      platform::log_event("exit", {{"code", 0}});
      return 0;
    case platform::HostOpening::opened: break;
  }
  platform::install_termination_signals();
  platform::set_termination_handler(emergency_save);

  platform::set_pointer_shape(platform::pointer_arrow);
  // The editor cannot be used without a mouse.
  if (!platform::mouse_present()) {
    show_alert(Sound::bell, 3, " requires a MOUSE!", 1, "_Abort");
    exit_path();
  }
  // The graphics screen, the fresh start, a clear window.
  platform::select_video_mode(platform::mode_graphics);
  initialise();
  platform::console_clear();
  // The file named on the command line, without blanks around it.
  const std::string& command = platform::command_tail();
  cmdline_length = static_cast<int32_t>(command.size());
  if (cmdline_length != 0) {
    size_t first = command.find_first_not_of(' ');
    size_t last = command.find_last_not_of(' ');
    file_name = first == std::string::npos ? "" : command.substr(first, last - first + 1);
  } else {
    file_name.clear();
  }
  read_configuration();
  read_menu();
  install_menu();
  show_about_box();
  tell_of_cut_saves();
  start_recovery_file();
  // A copy of the text kept by a run that was killed is offered first.
  if (offer_recovery(cmdline_length != 0 ? file_name : std::string())) {
    cmdline_length = 0;
  } else {
    open_command_line_file();
  }
  show_title();  // the loaded file's form
  // The undo copy starts from the first line of the text, as after a command.
  undo_line = text_lines.get(cur_line);
  // The window, with no block marked.
  unmark_block();
  redraw_window();
  // The event loop.
  while (!quit_flag) {
    platform::poll_event();
    keep_recovery_file();
  }
  exit_path();
}

}  // namespace vellux
