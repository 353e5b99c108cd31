// Every menu item that shows a key (<R>, <~X>, <F2>, <Ins>) and that key
// select the same command. The key is read from the item's text and named
// through the key names of the scripts, not taken from the command table.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/dispatch.hh"
#include "core/menu.hh"
#include "platform/keys.hh"
#include "support/test_support.hh"

namespace vellux {
namespace {

// "<R>" is Ctrl+R, "<~X>" Alt+X, "<F2>" and "<Ins>" the keys themselves;
// the empty string when the item shows no key.
std::string hinted_key_name(std::string item) {
  std::erase(item, '_');
  const size_t open = item.find('<');
  const size_t close = item.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return "";
  std::string hint = item.substr(open + 1, close - open - 1);
  for (char& c : hint) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (hint == "ins") return hint;
  if (hint.size() >= 2 && hint[0] == 'f' && std::isdigit(static_cast<unsigned char>(hint[1]))) return hint;
  if (hint.size() == 2 && hint[0] == '~') return "alt+" + hint.substr(1);
  if (hint.size() == 1) return "ctrl+" + hint;
  return "?" + hint;
}

TEST(MenuHints, EveryShownKeyReachesTheCommandOfItsItem) {
  test::fresh_editor();
  read_menu();
  int hinted = 0;
  for (size_t i = 0; i < menu_entries.size(); ++i) {
    const std::string name = hinted_key_name(menu_entries[i]);
    if (name.empty()) continue;
    ++hinted;
    const int key = platform::parse_key_name(name);
    ASSERT_GT(key, 0) << "entry " << i << " \"" << menu_entries[i] << "\" shows " << name;
    const Command by_menu = command_for_code(static_cast<int32_t>(i));
    EXPECT_NE(by_menu, Command::type) << "entry " << i << " \"" << menu_entries[i] << "\"";
    EXPECT_EQ(command_for_code(key), by_menu)
        << "entry " << i << " \"" << menu_entries[i] << "\" and " << name;
  }
  // Every item of the File, Block, Text, Tools and Help menus shows its key.
  EXPECT_EQ(hinted, 32);
}

}  // namespace
}  // namespace vellux
