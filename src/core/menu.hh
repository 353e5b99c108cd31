// The menu definition, the menu bar's installation and the two handlers
// that turn keys and menu choices into command codes.
#pragma once

#include <string>
#include <vector>

namespace vellux {

extern std::vector<std::string> menu_entries;  // indices 0..60
extern const char* const menu_definition;      // the built-in definition text

// Reads the definition into menu_entries up to the item "***", which becomes "".
void read_menu();
// Installs the bar from menu_entries with the three handlers and draws the status line.
void install_menu();
void on_key(int key_code);
void on_menu_item(int entry_index);

// Splits a definition text into its items: comma-separated, a line end ends
// an item, "" stands for the empty string, everything else is taken as written.
std::vector<std::string> menu_items(const std::string& definition);

}  // namespace vellux
