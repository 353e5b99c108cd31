// Desktop text typed into the editor: line ends of any kind are Enter, the
// characters of code page 437 their keys, the rest left out and counted.
#include <gtest/gtest.h>

#include "platform/desktop.hh"
#include "platform/keys.hh"

namespace vellux::platform {
namespace {

TEST(PastedText, BecomesTheKeysThatTypeIt) {
  struct Case {
    const char* utf8;
    std::vector<int> keys;
    int skipped;
  };
  const int enter = keycode::enter, tab = keycode::tab;
  const Case cases[] = {
      {"ab", {0x1E61, 0x3062}, 0},
      {"a\r\nb\nc\rd", {0x1E61, enter, 0x3062, enter, 0x2E63, enter, 0x2064}, 0},
      {"\tx", {tab, 0x2D78}, 0},
      {"\xc3\xbc\xe2\x89\xa1", {0x0081, 0x00F0}, 0},     // ü and ≡ have codes
      {"a\xe2\x82\xac" "b\x01", {0x1E61, 0x3062}, 2},     // € and a control do not
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    int skipped = -1;
    EXPECT_EQ(keys_for_pasted_text(c.utf8, skipped), c.keys) << c.utf8;
    EXPECT_EQ(skipped, c.skipped) << c.utf8;
  }
}

}  // namespace
}  // namespace vellux::platform
