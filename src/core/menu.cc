/*
 * Loads the built-in menu definition into menu_entries, installs the bar from it, and routes keys
 * and menu choices alike through command_code into dispatch_command, so read_menu has to fill the
 * entries before install_menu hands them over.
 */
#include "core/menu.hh"

#include "core/dispatch.hh"
#include "edit/mouse.hh"
#include "platform/events.hh"
#include "platform/ui/menu_bar.hh"
#include "screen/status.hh"

namespace vellux {

std::vector<std::string> menu_entries(menu_entry_count);

std::vector<std::string> menu_items(const std::string& definition) {
  std::vector<std::string> items;
  for_each_menu_item(definition, [&](int, std::string_view item) {
    items.emplace_back(item);
    return true;
  });
  return items;
}

void read_menu() {
  platform::menu_remove();
  menu_entries.assign(menu_entry_count, std::string());
  std::vector<std::string> items = menu_items(menu_definition);
  for (size_t i = 0; i < items.size() && i < menu_entries.size(); ++i) {
    // The marker ends the table: its own entry and those after it stay empty from the assign
    // above.
    if (items[i] == "***") {
      menu_entries[i].clear();
      break;
    }
    menu_entries[i] = items[i];
  }
}

void install_menu() {
  platform::menu_remove();
  platform::menu_install(menu_entries);
  platform::set_event_handlers(on_key, on_menu_item, mouse_button_handler);
  draw_status_line();
}

void on_key(int key_code) {
  command_code = key_code;
  dispatch_command();
}

void on_menu_item(int entry_index) {
  command_code = entry_index;
  dispatch_command();
}

}  // namespace vellux
