// The manual page names every key of the command table and every variable of
// the environment that the program reads.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/dispatch.hh"
#include "platform/keys.hh"

namespace vellux {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers have to notice that
// themselves.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "ctrl+pgup" as the page writes it: "Ctrl+PgUp".
std::string page_form(const std::string& name) {
  static const std::pair<const char*, const char*> words[] = {
      {"ctrl", "Ctrl"}, {"alt", "Alt"},   {"shift", "Shift"}, {"pgup", "PgUp"}, {"pgdn", "PgDn"},
      {"esc", "Esc"},   {"ins", "Ins"},   {"del", "Del"},     {"enter", "Enter"}, {"tab", "Tab"},
      {"home", "Home"}, {"end", "End"},   {"up", "Up"},       {"down", "Down"}, {"left", "Left"},
      {"right", "Right"}, {"backspace", "Backspace"}};
  std::string out;
  std::stringstream parts(name);
  std::string part;
  while (std::getline(parts, part, '+')) {
    std::string shown = part;
    for (auto [from, to] : words)
      if (part == from) shown = to;
    // No table entry matched, so the part is upper-cased whole: "ctrl+f5" becomes "Ctrl+F5".
    if (shown == part)
      for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out += (out.empty() ? "" : "+") + shown;
  }
  return out;
}

TEST(ManPage, NamesEveryKeyOfTheCommandTable) {
  const std::string page = slurp(std::filesystem::path(VELLUX_SOURCE_DIR) / "docs/vellux.1");
  ASSERT_FALSE(page.empty());
  int keys = 0;
  for (int code = 0x100; code <= 0xFFFF; ++code) {
    if (command_for_code(code) == Command::type) continue;
    const std::string name = platform::key_name(code);
    // rfind from position 0 tests only the start of the name; a leading "0x" counts as having no
    // name, and the assertion ends the test there.
    ASSERT_NE(name.rfind("0x", 0), 0u) << "a command key without a name: " << std::hex << code;
    EXPECT_NE(page.find(page_form(name)), std::string::npos) << page_form(name);
    ++keys;
  }
  // Keeps the test from passing because the loop skipped nearly every code.
  EXPECT_GT(keys, 60);
}

TEST(ManPage, NamesEveryVariableTheProgramReads) {
  const std::string page = slurp(std::filesystem::path(VELLUX_SOURCE_DIR) / "docs/vellux.1");
  // The pattern itself contains )" and so needs the re delimiter; only calls with a literal
  // upper-case name match.
  const std::regex getenv_call(R"re(getenv\("([A-Z_][A-Z0-9_]*)"\))re");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(VELLUX_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file()) continue;
    const std::string text = slurp(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), getenv_call), end; it != end; ++it) names.insert((*it)[1]);
  }
  // One name known to be read shows that the scan found something; with an empty set the loop
  // below would check nothing.
  EXPECT_TRUE(names.count("VELLUX_DISPLAY"));
  // The underscore is a word character, so VELLUX_DISPLAY is not satisfied by a longer name such
  // as VELLUX_DISPLAY_X.
  for (const std::string& name : names) EXPECT_TRUE(std::regex_search(page, std::regex("\\b" + name + "\\b"))) << name;
}

}  // namespace
}  // namespace vellux
