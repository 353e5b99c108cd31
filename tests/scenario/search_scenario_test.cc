// The real program, headless: Goto by line and by page, a Find typed and
// edited in the input panel, and a Replace All to the end of the text.
#include <gtest/gtest.h>

#include <string>

#include "support/picture.hh"
#include "support/run_program.hh"

namespace vellux::test {
namespace {

// "line 1" .. "line n" in CR LF lines.
std::string numbered_file(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(SearchScenario, GotoByLineAndByPage) {
  const std::string dir = scratch_dir();
  write_file(dir + "lines.txt", numbered_file(200));
  Result r = run_vellux({"key space\n"                          // the about box
                         "key a\n"                              // the load question: All
                         "key ctrl+g\ntype 150\nkey enter\n"    // line 150
                         "state line.json\n"
                         "key ctrl+t\n"                          // pages of 60 lines
                         "key ctrl+g\ntype 3\nkey enter\n"      // page 3: line 121
                         "state page.json\n"
                         "key ctrl+g\ntype 9\nkey enter\n"      // "93" before the kept "3": no such page
                         "state none.json\n"
                         "key ctrl+q\nkey n\n",
                         {"lines.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json line = read_json(dir + "line.json"), page = read_json(dir + "page.json"),
                 none = read_json(dir + "none.json");
  EXPECT_EQ(line["cur_line"], 150);
  EXPECT_EQ(line["cur_row"], 15);
  EXPECT_EQ(line["cur_col"], 1);
  EXPECT_EQ(line["goto_line_input"], "150");
  EXPECT_EQ(page["cur_line"], 121);
  EXPECT_EQ(page["goto_page_input"], "3");
  EXPECT_EQ(none["cur_line"], 121);
  EXPECT_EQ(none["goto_page_input"], "93");
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 2u);  // the load question and the quit question
  EXPECT_EQ(alerts[0]["choice"], 1) << alerts[0]["text"];
}

}  // namespace
}  // namespace vellux::test
