// The manual page names every key of the command table, every key and button
// that the hosts handle themselves, and every variable of the environment that
// the program reads.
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

// Compares the manual page with the program by reading it and the source files as plain text while
// the tests run. Key names come from the command table itself, host keys and buttons from a
// hand-kept table checked against the host sources, and environment variables from a regex scan
// for getenv calls. A file that cannot be opened gives an empty string here and no error, so it
// shows up later as text not found. Minimum counts and expected names keep a scan that matches
// nothing from passing.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// "ctrl+pgup" as the page writes it: "Ctrl+PgUp".
std::string page_form(const std::string& name) {
  // Words that the page does not write in full capitals; the fallback below would turn "pgup" into
  // "PGUP".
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
    // Still unchanged means that no word matched, since each replacement differs from its key in
    // its capitals. "ctrl+f5" takes "Ctrl" from the list and "F5" from here.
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
  // The small codes are left out because command_for_code also takes menu entry numbers, which lie
  // down there.
  for (int code = 0x100; code <= 0xFFFF; ++code) {
    if (command_for_code(code) == Command::type) continue;
    const std::string name = platform::key_name(code);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // "0x", the form of a code without a name.
    ASSERT_NE(name.rfind("0x", 0), 0u) << "a command key without a name: " << std::hex << code;
    EXPECT_NE(page.find(page_form(name)), std::string::npos) << page_form(name);
    ++keys;
  }
  // Without a lower bound, a table that answered Command::type for each code would pass with
  // nothing compared.
  EXPECT_GT(keys, 60);
}

// What a host does on its own with a key, a button or the wheel: where its
// code shows it, and how the manual names it.
struct HostInput {
  const char* file;  // under src/
  // Searched for literally, and also the name under which the reverse check looks the input up, so
  // a constant or "SdlKeyAction::" name must be spelled in full.
  const char* code;
  const char* page;
};
// Spacing and comments inside a code string count too: the ask_clipboard entry stops matching if
// the remark after that call is reworded.
const HostInput host_inputs[] = {
    {"platform/hosts/sdl/keys.cc", "SdlKeyAction::alt_digit", "Alt + numeric keypad"},
    {"platform/hosts/sdl/keys.cc", "SdlKeyAction::toggle_full_screen", "Alt+Enter"},
    {"platform/hosts/sdl/input.cc", "SDLK_v", "Ctrl+Shift+V"},
    {"platform/hosts/sdl/host.cc", "SDL_BUTTON_MIDDLE", "middle button"},
    {"platform/hosts/sdl/host.cc", "SDL_BUTTON_LEFT", "left button"},
    {"platform/hosts/sdl/host.cc", "SDL_BUTTON_RIGHT", "right button"},
    {"platform/hosts/sdl/host.cc", "SDL_MOUSEWHEEL", "mouse wheel"},
    {"platform/hosts/sdl/host.cc", "SDL_WINDOWEVENT_CLOSE", "close button"},
    {"platform/hosts/terminal/host.cc", "push_wheel", "mouse wheel"},
    {"platform/hosts/terminal/host.cc", "TerminalInput::suspend", "Ctrl+Z"},
    {"platform/hosts/terminal/host.cc", "TerminalInput::paste_request", "Ctrl+Shift+V"},
    {"platform/hosts/terminal/host.cc", "ask_clipboard('p');  // the middle button", "middle button"},
    {"blocks/blocks.cc", "set_clipboard_text", "clipboard"},
};

TEST(ManPage, NamesEveryKeyAndButtonTheHostsHandle) {
  const std::filesystem::path src = std::filesystem::path(VELLUX_SOURCE_DIR) / "src";
  const std::string page = slurp(std::filesystem::path(VELLUX_SOURCE_DIR) / "docs/vellux.1");
  for (const HostInput& input : host_inputs) {
    EXPECT_NE(slurp(src / input.file).find(input.code), std::string::npos)
        << input.file << " no longer has " << input.code << ": the table here is out of date";
    EXPECT_NE(page.find(input.page), std::string::npos) << input.page;
  }
  // Every action of its own that the window takes on a key, and every key
  // and button that its code looks at outside the key table, is in the table.
  std::set<std::string> known;
  for (const HostInput& input : host_inputs) known.insert(input.code);
  const std::string actions = slurp(src / "platform/hosts/sdl/keys.hh");
  const size_t kinds = actions.find("enum Kind {");
  ASSERT_NE(kinds, std::string::npos);
  const std::string kind_list = actions.substr(kinds, actions.find("};", kinds) - kinds);
  // Sees an enumerator only if it begins its own line and a comma follows it directly; one with a
  // value or without a comma is passed over.
  const std::regex kind(R"re(\n\s*([a-z_]+),)re");
  int seen = 0;
  // The increment runs on continue as well, so the three kinds skipped below count towards the
  // minimum of 5.
  for (std::sregex_iterator it(kind_list.begin(), kind_list.end(), kind), end; it != end; ++it, ++seen) {
    const std::string name = (*it)[1];
    if (name == "none" || name == "key" || name == "text") continue;
    EXPECT_TRUE(known.count("SdlKeyAction::" + name)) << "the window's own action " << name;
  }
  EXPECT_GE(seen, 5);
  const std::regex sdl_input(R"re(\b(SDLK_\w+|SDL_BUTTON_\w+|SDL_MOUSEWHEEL)\b)re");
  for (const auto& entry : std::filesystem::directory_iterator(src / "platform/hosts/sdl")) {
    // keys.cc holds the key table, where key constants are expected; its special actions are
    // checked through the enum above instead.
    if (entry.path().filename() == "keys.cc" || entry.path().extension() != ".cc") continue;
    const std::string text = slurp(entry.path());
    for (std::sregex_iterator it(text.begin(), text.end(), sdl_input), end; it != end; ++it)
      EXPECT_TRUE(known.count((*it)[1])) << (*it)[1] << " in " << entry.path().filename();
  }
}

// The names given to getenv: literally, or from a list of literals on the
// lines just before a call with a variable (for (auto name : {"A", "B"})).
std::set<std::string> variables_read(const std::string& text, const std::string& where) {
  std::set<std::string> names;
  // Captures what stands between the parenthesis and the first closing one, for getenv,
  // std::getenv, secure_getenv and SDL_getenv.
  const std::regex call(R"re(\b(?:std::)?(?:secure_|SDL_)?getenv\(\s*([^)]*)\))re");
  const std::regex literal(R"re("([A-Z_][A-Z0-9_]*)")re");
  for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
    const std::string argument = (*it)[1];
    std::smatch m;
    if (std::regex_match(argument, m, std::regex(R"re("([A-Z_][A-Z0-9_]*)")re"))) {
      names.insert(m[1]);
      continue;
    }
    // The two lines before the call.
    const size_t at = static_cast<size_t>(it->position());
    size_t from = text.rfind('\n', at);
    // Starts at the newline before the call's line and steps back two more. With newlines at 10,
    // 30 and 50 and a call at 58, from goes 50, 30, 10, and the slice holds two full lines and the
    // start of the third. The test for from > 0 keeps from - 1 from wrapping round.
    for (int lines = 0; lines < 2 && from != std::string::npos && from > 0; ++lines) from = text.rfind('\n', from - 1);
    const std::string before = text.substr(from == std::string::npos ? 0 : from, at - (from == std::string::npos ? 0 : from));
    size_t found = 0;
    for (std::sregex_iterator l(before.begin(), before.end(), literal), lend; l != lend; ++l, ++found) names.insert((*l)[1]);
    // One literal nearby is enough to accept the call. With none the test fails but the scan goes
    // on, so one run reports each such call.
    if (found == 0) ADD_FAILURE() << where << ": a getenv whose names cannot be read here: " << argument;
  }
  return names;
}

TEST(ManPage, NamesEveryVariableTheProgramReads) {
  const std::string page = slurp(std::filesystem::path(VELLUX_SOURCE_DIR) / "docs/vellux.1");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(VELLUX_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cc") continue;
    for (const std::string& name : variables_read(slurp(entry.path()), entry.path().string())) names.insert(name);
  }
  for (const char* expected : {"VELLUX_DISPLAY", "SDL_VIDEODRIVER", "COMSPEC", "SHELL"})
    EXPECT_TRUE(names.count(expected)) << expected;
  // The word boundaries keep SHELL from being satisfied by a longer name that contains it, as an
  // underscore counts as part of a word. The names hold only capitals, digits and underscores, so
  // they need no escaping in the pattern.
  for (const std::string& name : names) EXPECT_TRUE(std::regex_search(page, std::regex("\\b" + name + "\\b"))) << name;
}

}  // namespace
}  // namespace vellux
