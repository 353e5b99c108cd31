#include "core/menu.hh"

#include "core/dispatch.hh"
#include "platform/events.hh"
#include "platform/ui/menu_bar.hh"
#include "screen/mouse.hh"
#include "screen/status.hh"

namespace vellux {

std::vector<std::string> menu_entries(61);

// One menu a line: its title, its items, an empty item; the last menu ends
// with a second empty item, and "***" ends the table.
const char* const menu_definition =
    " File , <_R>ead, <_W>rite,~~, <_T>ext mode, <_Ins>ert,~~, E<_X>it,\"\"\n"
    " Block , _Begin       <F2>, _End         <F3>, _Copy Buffer <F4>, Pas_Te       <F5>,"
    " _Write       <F6>, _Sort        <F7>, _Print       <F8>, _Align       <F9>,"
    " _Unmark      <F10>,~~, <_D>elete,\"\"\n"
    " Text , <_L>ayout, <_P>rint, <_C>entre, Case Flip <~_X>, <~_K>lear, <_S>tatus,\"\"\n"
    " Tools , <_G>oto, <_F>ind, Replac<_E>, <_U>ndo, <~_C>ursor Speed, <_K>olor Flip,"
    " E<_O>L Toggle,\"\"\n"
    " Utilities , _Free Space, _Copy File(s), _Kill File(s), Re_Name File, _Make Folder,"
    " _Remove Folder, _Directory [Change],\"\"\n"
    " Help , <_H>idden Cmds, <~_D>OS Cmd Line,~, <_A>bout,~~, <_Q>uit,\"\",\"\"\n"
    "***\n";

std::vector<std::string> menu_items(const std::string& definition) {
  std::vector<std::string> items;
  std::string item;
  bool pending = false;
  for (char c : definition) {
    if (c == ',' || c == '\n') {
      if (pending || c == ',') items.push_back(item == "\"\"" ? std::string() : item);
      item.clear();
      pending = false;
    } else {
      item += c;
      pending = true;
    }
  }
  if (pending) items.push_back(item == "\"\"" ? std::string() : item);
  return items;
}

void read_menu() {
  platform::menu_remove();
  menu_entries.assign(61, std::string());
  std::vector<std::string> items = menu_items(menu_definition);
  for (size_t i = 0; i < items.size() && i < menu_entries.size(); ++i) {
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
