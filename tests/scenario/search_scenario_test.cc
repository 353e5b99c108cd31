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

constexpr uint32_t red = 0xAA0000, yellow = 0xFFFF55;

// A Find without case typed with editing keys in the field, then a Replace
// All with case of what the Find left in capitals.
TEST(SearchScenario, FindThroughTheInputPanelThenReplaceAll) {
  const std::string dir = scratch_dir();
  write_file(dir + "bears.txt", "The quick brown fox\r\njumps over the lazy dog\r\na Brown bear\r\nbrown\r\n");
  Result r = run_vellux({"key space\nkey a\n"
                         "key ctrl+f\n"
                         "key n\n"                        // without case
                         "type brwnx\n"
                         "key backspace left left\n"
                         "type o\n"                       // "brown", the cursor on the w
                         "shot find.png\n"
                         "key enter\n"
                         "state found.json\n"
                         "key ctrl+e\n"
                         "key y\n"                        // with case
                         "shot again.png\n"
                         "key esc\ntype brown\nkey enter\n"
                         "type green\nkey enter\n"
                         "key enter\n"                    // All
                         "key enter\n"                    // the not-found alert
                         "state replaced.json\n"
                         "key ctrl+q\nkey n\n",
                         {"bears.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;

  Picture find = read_png(dir + "find.png");
  EXPECT_EQ(picture_text(find, 104, 47, 9, yellow), "Find: bro");
  EXPECT_EQ(picture_text(find, 176, 47, 1, red), "w");  // the field's cursor, red on yellow
  EXPECT_EQ(picture_text(find, 184, 47, 1, yellow), "n");
  EXPECT_EQ(find.at(98, 30), red);
  EXPECT_EQ(find.at(96, 21), 0xFFFFFFu);  // the raised frame from x 96
  // The next field offers the search string in capitals.
  EXPECT_EQ(picture_text(read_png(dir + "again.png"), 160, 47, 4, yellow), "ROWN");

  nlohmann::json found = read_json(dir + "found.json");
  EXPECT_EQ(found["cur_line"], 1);
  EXPECT_EQ(found["cur_col"], 11);
  EXPECT_EQ(found["find_text"], "BROWN");
  EXPECT_EQ(found["match_count"], 1);
  EXPECT_EQ(found["case_sensitive"], false);

  // All passes over the brown under the cursor and leaves Brown.
  nlohmann::json replaced = read_json(dir + "replaced.json");
  EXPECT_EQ(replaced["lines"], nlohmann::json::array({"The quick brown fox", "jumps over the lazy dog",
                                                      "a Brown bear", "green"}));
  EXPECT_EQ(replaced["cur_line"], 4);
  EXPECT_EQ(replaced["cur_col"], 6);
  EXPECT_EQ(replaced["replace_text"], "green");
  EXPECT_EQ(replaced["match_count"], 0);

  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 6u);
  EXPECT_EQ(alerts[1]["text"], "VELLUX v4.0||Case sensitive? ");
  EXPECT_EQ(alerts[1]["choice"], 2);
  EXPECT_EQ(alerts[2]["choice"], 1);
  EXPECT_EQ(alerts[3]["text"], "VELLUX v4.0||Replace All or Next?    ");
  EXPECT_EQ(alerts[3]["choice"], 1);
  EXPECT_EQ(alerts[4]["text"], "VELLUX v4.0||String not found! |Matches: 2");
  EXPECT_EQ(alerts[4]["icon"], 1);
}

}  // namespace
}  // namespace vellux::test
