// The Utilities menu and the command shell: the screen handed to another
// program, and the editor's screen rebuilt when it ends.
#include "platform/console.hh"
#include "platform/dos.hh"
#include "platform/events.hh"
#include "platform/files.hh"
#include "platform/process.hh"
#include "platform/screen.hh"
#include "platform/ui/menu_bar.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/program.hh"
#include "tools/tools.hh"

namespace vellux {

namespace {
void (*menu_installer)() = nullptr;

// A program that could not be started or that crashed is named once the
// editor's screen is back, with the system's reason.
void report_failure(const std::string& path, const std::string& reason) {
  if (reason.empty()) return;
  show_alert(Sound::bell, 3, "||can't run |'" + path + "': |" + reason, 1, "_Abort");
}

}  // namespace

void set_menu_installer(void (*install)()) { menu_installer = install; }

void run_utility(const std::string& program) {
  const std::string path = utility_dir + program;
  if (!platform::file_exists(path)) {
    // Named as written: Linux paths are case-sensitive.
    show_alert(Sound::bell, 3, "||can't find " + program + "|must be in " + utility_dir + "!", 1, "_Abort");
    return;
  }
  // The picture and the menu bar stay on the screen while it runs.
  const std::string failure = platform::run_program(path, "");
  restore_editor_screen();
  report_failure(path, failure);
}

void open_command_shell() {
  platform::menu_remove();
  platform::clear_event_handlers();
  platform::select_video_mode(platform::mode_text);
  platform::console_locate(25, 1);
  platform::console_write("Type exit to return to " + title_text + "!");
  platform::console_newline();
  const std::string failure = platform::run_command_interpreter();
  restore_editor_screen();
  report_failure(platform::command_interpreter(), failure);
}

void restore_editor_screen() {
  platform::select_video_mode(platform::mode_graphics);
  set_ui_colours();
  platform::console_clear();
  if (menu_installer) menu_installer();
  redraw_window();
}

}  // namespace vellux
