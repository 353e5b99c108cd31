// Keys of the window and of scripts as a terminal sends them to the shell
// or a utility running on a pseudo-terminal.
#include "platform/child_terminal.hh"

#include <gtest/gtest.h>

#include "platform/keys.hh"

namespace vellux::platform {
namespace {

TEST(ChildTerminal, KeysBecomeTheBytesOfATerminal) {
  struct Case {
    const char* key;
    std::string bytes;
  } cases[] = {
      {"a", "a"},           {"A", "A"},           {"enter", "\r"},       {"backspace", "\x7f"},
      {"tab", "\t"},        {"shift+tab", "\x1b[Z"}, {"esc", "\x1b"},    {"ctrl+c", "\x03"},
      {"ctrl+d", "\x04"},   {"up", "\x1b[A"},     {"left", "\x1b[D"},    {"home", "\x1b[H"},
      {"del", "\x1b[3~"},   {"pgdn", "\x1b[6~"},  {"f1", "\x1bOP"},      {"f10", "\x1b[21~"},
      {"ctrl+right", "\x1b[1;5C"}, {"alt+x", "\x1bx"}, {"alt+1", "\x1b" "1"}, {"0x8200", "\x1b-"},
      {"space", " "},
  };
  ChildTerminal t;
  for (const Case& c : cases) EXPECT_EQ(t.key_bytes(parse_key_name(c.key)), c.bytes) << c.key;
  // Code page 437 letters leave as UTF-8.
  EXPECT_EQ(t.key_bytes(bios_code_for_char(0x82)), "\xc3\xa9");
  EXPECT_EQ(t.key_bytes(bios_code_for_char(0xe1)), "\xc3\x9f");
}

}  // namespace
}  // namespace vellux::platform
