// Centre and Case Flip on the cursor line, through the key handler.
#include <gtest/gtest.h>

#include "print/layout.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

TEST(Centre, PadsByHalfTheFreeWidth) {
  struct Case {
    std::string line;
    int32_t width;
    std::string centred;
    int32_t col;  // after the command
  } cases[] = {
      {"   Hello   ", 79, std::string(37, ' ') + "Hello", 43},
      {std::string(10, ' '), 60, std::string(30, ' '), 31},
      {"1234567", 60, std::string(26, ' ') + "1234567", 34},  // the odd remainder is dropped
      {"  a b  c ", 20, std::string(7, ' ') + "a b  c", 14},  // inner blanks kept
      {"\tx ", 10, std::string(4, ' ') + "\tx", 7},          // only blanks are trimmed
      {std::string(21, 'w'), 20, std::string(21, 'w'), 22},  // one too long: pad 0
      {"  " + std::string(30, 'w'), 20, std::string(30, 'w'), 31},  // far too long: column 1
      {"  ab  ", 0, "ab", 3},                                // the width at start
      {std::string(79, 'z'), 79, std::string(79, 'z'), 79},  // held at 79 by the common ending
  };
  for (const Case& c : cases) {
    test::fresh_editor();
    test::set_text({"before", c.line, "after"});
    cur_line = 2;
    cur_row = 4;
    cur_col = 3;
    text_width = c.width;
    test::press("ctrl+c");
    EXPECT_EQ(test::text(), (std::vector<std::string>{"before", c.centred, "after"})) << c.line;
    EXPECT_EQ(cur_col, c.col) << c.line;
    EXPECT_TRUE(test::events("bell").empty()) << c.line;
  }
}

TEST(Centre, EmptyLineRingsTheBellOnly) {
  test::fresh_editor();
  test::set_text({"one", "", "three"});
  cur_line = 2;
  cur_row = 4;
  text_width = 60;
  test::press("ctrl+c");
  EXPECT_EQ(test::text(), (std::vector<std::string>{"one", "", "three"}));
  EXPECT_EQ(test::events("bell").size(), 1u);
  EXPECT_TRUE(test::events("alert").empty());
}

TEST(CaseFlip, WalksAlongTheLineFlippingPlainLetters) {
  test::fresh_editor();
  test::set_text({"aB1\x82", "next"});  // 0x82 is the e with acute accent
  test::press("alt+x alt+x alt+x alt+x");
  EXPECT_EQ(test::text(), (std::vector<std::string>{"Ab1\x82", "next"}));
  EXPECT_EQ(cur_col, 5);
  // Past the end of the line nothing changes and the cursor stays.
  test::press("alt+x");
  EXPECT_EQ(test::text()[0], "Ab1\x82");
  EXPECT_EQ(cur_col, 5);
  EXPECT_TRUE(test::events("bell").empty());
}

TEST(CaseFlip, TheLastColumnOfAFullLineKeepsTheCursorThere) {
  test::fresh_editor();
  test::set_text({std::string(78, '.') + "q"});
  cur_col = 79;
  test::press("alt+x");
  EXPECT_EQ(test::text()[0], std::string(78, '.') + "Q");
  EXPECT_EQ(cur_col, 79);
  test::press("alt+x");
  EXPECT_EQ(test::text()[0], std::string(78, '.') + "q");
}

}  // namespace
}  // namespace vellux
