// The status report, the help screen, the external utilities and the shell.
#pragma once

#include <string>

namespace vellux {

void status_command();     // Ctrl+S
void show_help_screen();   // Ctrl+H
void run_utility(const std::string& program);
void open_command_shell(); // Alt+D
// After a utility or the shell: graphics mode, colours, menu bar, status line, text.
void restore_editor_screen();
// The menu bar and its handlers, as restore_editor_screen puts them back:
// given at start by the layer that owns the menu (core/).
void set_menu_installer(void (*install)());

}  // namespace vellux
