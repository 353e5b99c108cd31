// Key codes and their text form, both ways.
#include <gtest/gtest.h>

#include "platform/keys.hh"

namespace vellux::platform {
namespace {

// The high byte of a code is the scan code and the low byte is the character: "a" is 0x1E61, scan
// code 0x1E with character 0x61. Keys without a character, such as "del", have a low byte of 0.
// Ctrl with a letter gives the letter's place in the alphabet, so "ctrl+r" ends in 0x12, which is
// 18.
TEST(Keys, NamesAndCodes) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"a", 0x1E61},           {"A", 0x1E41},           {"1", 0x0231},
      {"!", 0x0221},           {"space", 0x3920},       {"enter", 0x1C0D},
      {"esc", 0x011B},         {"tab", 0x0F09},         {"shift+tab", 0x0F00},
      {"backspace", 0x0E08},   {"ctrl+backspace", 0x0E7F}, {"del", 0x5300},
      {"ins", 0x5200},         {"up", 0x4800},          {"down", 0x5000},
      {"left", 0x4B00},        {"right", 0x4D00},       {"home", 0x4700},
      {"end", 0x4F00},         {"pgup", 0x4900},        {"pgdn", 0x5100},
      {"ctrl+left", 0x7300},   {"ctrl+right", 0x7400},  {"ctrl+pgup", 0x8400},
      {"ctrl+pgdn", 0x7600},   {"ctrl+home", 0x7700},   {"ctrl+end", 0x7500},
      {"f1", 0x3B00},          {"f10", 0x4400},         {"shift+f1", 0x5400},
      {"ctrl+f1", 0x5E00},     {"ctrl+f10", 0x6700},    {"alt+f1", 0x6800},
      {"alt+f10", 0x7100},     {"ctrl+r", 0x1312},      {"ctrl+w", 0x1117},
      {"ctrl+h", 0x2308},      {"ctrl+a", 0x1E01},      {"ctrl+q", 0x1011},
      {"alt+x", 0x2D00},       {"alt+e", 0x1200},       {"alt+d", 0x2000},
      {"alt+k", 0x2500},       {"ctrl+b", 0x3002},      {"ctrl+2", 0x0300},
      {",", 0x332C},           {"\\", 0x2B5C},          {"~", 0x297E},
  };
  // Each name has to survive both directions unchanged, so a key in the table has one spelling
  // that key_name gives back.
  for (const Case& c : cases) {
    EXPECT_EQ(parse_key_name(c.name), c.code) << c.name;
    EXPECT_EQ(key_name(c.code), c.name) << c.name;
  }
}

// A raw code is read with either case of the x, but it is written as four lower-case hex digits.
// Names that cannot be read give -1, which no 16-bit code can equal; 0x10000 is one past that
// range.
TEST(Keys, RawCodesAndErrors) {
  EXPECT_EQ(parse_key_name("0x1e61"), 0x1E61);
  EXPECT_EQ(parse_key_name("0X0007"), 7);
  EXPECT_EQ(key_name(0x0007), "0x0007");  // Alt + keypad 7 has no key name
  EXPECT_EQ(key_name(0x00E9), "0x00e9");
  for (const char* bad : {"", "0x", "0xZZ", "0x10000", "ctrl+", "hyper+a", "f13", "enterx", "ctrl+f11x"})
    EXPECT_EQ(parse_key_name(bad), -1) << bad;
}

TEST(Keys, CharactersOfTheUsLayout) {
  EXPECT_EQ(bios_code_for_char('a'), 0x1E61);
  EXPECT_EQ(bios_code_for_char('Z'), 0x2C5A);
  EXPECT_EQ(bios_code_for_char(' '), 0x3920);
  EXPECT_EQ(bios_code_for_char('\r'), 0x1C0D);
  EXPECT_EQ(bios_code_for_char('@'), 0x0340);
  EXPECT_EQ(bios_code_for_char(0x82), 0x0082);  // no key: scan code 0
}

// Release returns the number typed so far and clears it for the next entry, or gives -1 if no
// digit came. The result is kept to one byte: 2, 6, 5 makes 265, which leaves 9.
TEST(Keys, AltNumpadEntry) {
  AltNumpad entry;
  EXPECT_EQ(entry.release(), -1);
  entry.digit(1);
  entry.digit(3);
  entry.digit(0);
  EXPECT_EQ(entry.release(), 130);
  entry.digit(7);
  EXPECT_EQ(entry.release(), 7);
  entry.digit(2);
  entry.digit(6);
  entry.digit(5);
  EXPECT_EQ(entry.release(), 265 & 255);
}

}  // namespace
}  // namespace vellux::platform
