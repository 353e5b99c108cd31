// Goto by page (text mode) and by line: the field, the range, the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/modes.hh"
#include "print/layout.hh"
#include "search/search.hh"
#include "support/editing.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

std::vector<std::string> numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

struct GotoCase {
  const char* name;
  bool pages;
  int lines;
  const char* typed;  // the keys typed into the field, as script text
  int32_t line, row;  // where the cursor ends (column 1 always)
  int bells = 0;      // a refused character, or the input-error alert
};

void PrintTo(const GotoCase& c, std::ostream* out) { *out << c.name; }

class Goto : public ::testing::TestWithParam<GotoCase> {};

// The cursor starts on line 40, column 9, row 20 of the window; every case
// leaves it on column 1 and the window around it as a full redraw shows it.
TEST_P(Goto, MovesToTheStartOfTheLine) {
  const GotoCase& c = GetParam();
  test::fresh_editor(std::string(c.typed) + "key enter\nkey enter\n");
  text_mode = c.pages;
  test::set_text(numbered(c.lines));
  cur_line = std::min(40, c.lines);
  cur_col = 9;
  cur_row = std::min(20, cur_line + 2);
  redraw_window();
  test::clear_log();
  test::press("ctrl+g");
  EXPECT_EQ(cur_line, c.line);
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(cur_row, c.row);
  EXPECT_TRUE(test::window_matches_redraw());
  EXPECT_EQ(test::events("bell").size(), static_cast<size_t>(c.bells));
  EXPECT_EQ(test::events("tone").size(), 3u);  // the input panel's attention signal
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Goto,
    ::testing::Values(
        // 121 lines in pages of 60: three pages, the third partly filled.
        GotoCase{"ThirdOfThreePages", true, 121, "type 3\n", 121, 15},
        GotoCase{"SecondPage", true, 121, "type 2\n", 61, 15},
        GotoCase{"FirstPageShowsTheTextFromItsStart", true, 121, "type 1\n", 1, 3},
        GotoCase{"NoFourthPage", true, 121, "type 4\n", 40, 15},
        GotoCase{"NoThirdPageOf120Lines", true, 120, "type 3\n", 40, 15},
        GotoCase{"PageFieldTakesThreeCharacters", true, 121, "type 0021\n", 61, 15, 1},
        // The line field is as wide as the line count has digits.
        GotoCase{"NineLinesTakeOneDigit", false, 9, "type 78\n", 7, 9, 1},
        GotoCase{"150LinesTakeThreeDigits", false, 150, "type 1234\n", 123, 15, 1},
        GotoCase{"Line14ShowsTheTextFromItsStart", false, 150, "type 14\n", 14, 16},
        GotoCase{"Line15StandsOnRow15", false, 150, "type 15\n", 15, 15},
        GotoCase{"LastLine", false, 150, "type 150\n", 150, 15},
        // No answer: the line stays, the column and the window still change.
        GotoCase{"Zero", false, 150, "type 0\n", 40, 15},
        GotoCase{"AboveTheRange", false, 150, "type 151\n", 40, 15},
        GotoCase{"Empty", false, 150, "", 40, 15},
        GotoCase{"NotANumber", false, 150, "type ab\n", 40, 15, 1},
        GotoCase{"NoAnswerNearTheTop", false, 9, "type 0\n", 9, 11}),
    test::case_name<GotoCase>);

TEST(Goto, NotANumberBringsTheInputError) {
  test::fresh_editor("type x\nkey enter\nkey enter\n");
  test::set_text(numbered(50));
  test::press("ctrl+g");
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Input error, not numeric!");
}

TEST(Goto, FieldsKeepTheirLastTextEach) {
  test::fresh_editor("type 2\nkey enter\ntype 33\nkey enter\nkey enter\nkey enter\n");
  test::set_text(numbered(200));
  text_mode = true;
  test::press("ctrl+g");  // page 2
  text_mode = false;
  test::press("ctrl+g");  // line 33
  EXPECT_EQ(goto_page_input, "2");
  EXPECT_EQ(goto_line_input, "33");
  cur_line = 5;
  text_mode = true;
  test::press("ctrl+g");  // Enter alone takes page 2 again
  EXPECT_EQ(cur_line, 61);
  text_mode = false;
  test::press("ctrl+g");  // and line 33
  EXPECT_EQ(cur_line, 33);
}

// The line field of a 9-line text is one character wide: a kept answer of
// two characters is offered cut to one.
TEST(Goto, KeptAnswerIsCutToTheField) {
  test::fresh_editor("key enter\n");
  goto_line_input = "78";
  test::set_text(numbered(9));
  test::press("ctrl+g");
  EXPECT_EQ(goto_line_input, "7");
  EXPECT_EQ(cur_line, 7);
}

TEST(Goto, OneLineTextIsNowhereToGo) {
  test::fresh_editor("key enter\n");
  test::show_text({"a one-line t|ext"});
  test::press("ctrl+g");
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(cur_col, 13);
  EXPECT_EQ(cur_row, 3);
  const auto& log = test::log_lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("\"bell\""), std::string::npos);
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  test::expect_alert(alerts[0], {"||Nowhere to Go! ", "_Abort", 1, 1});
}

}  // namespace
}  // namespace vellux
