// The menu definition, the menu bar's installation and the two handlers
// that turn keys and menu choices into command codes; the menu items' codes
// by name, found in the definition by their text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellux {

constexpr int menu_entry_count = 61;
extern std::vector<std::string> menu_entries;  // indices 0..60

// The built-in definition text. One menu a line: its title, its items, an
// empty item; the last menu ends with a second empty item, and "***" ends the
// table.
inline constexpr const char* menu_definition =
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

// Calls each(index, item) for the items of a definition text in order until
// it returns false: items are comma-separated, a line end ends an item, ""
// stands for the empty string, everything else is taken as written.
template <typename Each>
constexpr void for_each_menu_item(std::string_view definition, Each each) {
  int index = 0;
  size_t start = 0;
  for (size_t i = 0; i <= definition.size(); ++i) {
    const bool at_end = i == definition.size();
    if (!at_end && definition[i] != ',' && definition[i] != '\n') continue;
    // A comma always ends an item; a line end and the end of the text only one with text.
    if (i > start || (!at_end && definition[i] == ',')) {
      std::string_view item = definition.substr(start, i - start);
      if (item == "\"\"") item = {};
      if (!each(index++, item)) return;
    }
    start = i + 1;
  }
}

// The code of the menu item written `entry` in the built-in definition: its
// index in menu_entries. Does not build unless exactly one item before "***"
// is written so.
consteval int32_t menu_code(std::string_view entry) {
  int32_t code = -1, found = 0;
  for_each_menu_item(menu_definition, [&](int index, std::string_view item) {
    if (item == "***") return false;
    if (item == entry) {
      code = index;
      ++found;
    }
    return true;
  });
  if (found != 1 || code >= menu_entry_count) throw "not one menu item of that text";
  return code;
}

// The codes of the menu items, menu by menu.
namespace menu_item {
inline constexpr int32_t file_read = menu_code(" <_R>ead");
inline constexpr int32_t file_write = menu_code(" <_W>rite");
inline constexpr int32_t file_text_mode = menu_code(" <_T>ext mode");
inline constexpr int32_t file_insert = menu_code(" <_Ins>ert");
inline constexpr int32_t file_exit = menu_code(" E<_X>it");
inline constexpr int32_t block_begin = menu_code(" _Begin       <F2>");
inline constexpr int32_t block_end = menu_code(" _End         <F3>");
inline constexpr int32_t block_copy_buffer = menu_code(" _Copy Buffer <F4>");
inline constexpr int32_t block_paste = menu_code(" Pas_Te       <F5>");
inline constexpr int32_t block_write = menu_code(" _Write       <F6>");
inline constexpr int32_t block_sort = menu_code(" _Sort        <F7>");
inline constexpr int32_t block_print = menu_code(" _Print       <F8>");
inline constexpr int32_t block_align = menu_code(" _Align       <F9>");
inline constexpr int32_t block_unmark = menu_code(" _Unmark      <F10>");
inline constexpr int32_t block_delete = menu_code(" <_D>elete");
inline constexpr int32_t text_layout = menu_code(" <_L>ayout");
inline constexpr int32_t text_print = menu_code(" <_P>rint");
inline constexpr int32_t text_centre = menu_code(" <_C>entre");
inline constexpr int32_t text_case_flip = menu_code(" Case Flip <~_X>");
inline constexpr int32_t text_klear = menu_code(" <~_K>lear");
inline constexpr int32_t text_status = menu_code(" <_S>tatus");
inline constexpr int32_t tools_goto = menu_code(" <_G>oto");
inline constexpr int32_t tools_find = menu_code(" <_F>ind");
inline constexpr int32_t tools_replace = menu_code(" Replac<_E>");
inline constexpr int32_t tools_undo = menu_code(" <_U>ndo");
inline constexpr int32_t tools_cursor_speed = menu_code(" <~_C>ursor Speed");
inline constexpr int32_t tools_kolor_flip = menu_code(" <_K>olor Flip");
inline constexpr int32_t tools_eol_toggle = menu_code(" E<_O>L Toggle");
inline constexpr int32_t utilities_free_space = menu_code(" _Free Space");
inline constexpr int32_t utilities_copy_files = menu_code(" _Copy File(s)");
inline constexpr int32_t utilities_kill_files = menu_code(" _Kill File(s)");
inline constexpr int32_t utilities_rename_file = menu_code(" Re_Name File");
inline constexpr int32_t utilities_make_folder = menu_code(" _Make Folder");
inline constexpr int32_t utilities_remove_folder = menu_code(" _Remove Folder");
inline constexpr int32_t utilities_change_directory = menu_code(" _Directory [Change]");
inline constexpr int32_t help_hidden_cmds = menu_code(" <_H>idden Cmds");
inline constexpr int32_t help_dos_cmd_line = menu_code(" <~_D>OS Cmd Line");
inline constexpr int32_t help_about = menu_code(" <_A>bout");
inline constexpr int32_t help_quit = menu_code(" <_Q>uit");
}  // namespace menu_item

// Reads the definition into menu_entries up to the item "***", which becomes "".
void read_menu();
// Installs the bar from menu_entries with the three handlers and draws the status line.
void install_menu();
void on_key(int key_code);
void on_menu_item(int entry_index);

// The items of a definition text, split as for_each_menu_item splits them.
std::vector<std::string> menu_items(const std::string& definition);

}  // namespace vellux
