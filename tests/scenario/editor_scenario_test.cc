// The real program, headless: typing, the quit question, the status line's
// two forms, and an edited file saved over its old self.
#include <gtest/gtest.h>

#include "support/picture.hh"
#include "support/run_program.hh"

namespace vellux::test {
namespace {

constexpr uint32_t red = 0xAA0000, white = 0xFFFFFF;

TEST(EditorScenario, QuitWithTextAsksAndAbortGoesOn) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\n"
                         "type hello\nkey enter\ntype world\n"
                         "key esc\nkey a\n"      // Abort
                         "state s.json\n"
                         "key ctrl+q\nkey n\n"},  // No save
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 2u);
  for (const auto& a : alerts) {
    EXPECT_EQ(a["text"], "VELLUX v4.0||Data in memory! Quit ...   ");
    EXPECT_EQ(a["buttons"], "/w _Save|_No save|_Abort");
    EXPECT_EQ(a["icon"], 1);
  }
  EXPECT_EQ(alerts[0]["choice"], 3);
  EXPECT_EQ(alerts[1]["choice"], 2);
  EXPECT_EQ(r.events("tone").size(), 9u);  // the attention signal of the about box and of each question
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines"], nlohmann::json::array({"hello", "world"}));
  EXPECT_EQ(s["cur_line"], 2);
  EXPECT_EQ(s["cur_col"], 6);
  EXPECT_FALSE(s["quit_flag"]);
}

TEST(EditorScenario, CtrlTSwitchesTheStatusLine) {
  const std::string dir = scratch_dir();
  std::string script = "key space\n";
  for (int i = 0; i < 61; ++i) script += "key enter\n";
  script += "type abc\nshot line.png\nkey ctrl+t\nshot page.png\nstate s.json\nkey ctrl+t\nshot back.png\n"
            "key esc\nkey n\n";
  Result r = run_vellux({script}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Picture line = read_png(dir + "line.png"), page = read_png(dir + "page.png"), back = read_png(dir + "back.png");
  EXPECT_EQ(picture_text(line, 432, 18, 26, red), "      Line:        Col:   ");
  EXPECT_EQ(picture_text(line, 524, 18, 2, white), "62");
  EXPECT_EQ(picture_text(line, 620, 18, 1, white), "4");
  EXPECT_EQ(picture_text(page, 432, 18, 26, red), "Page:     Line:    Col:   ");
  EXPECT_EQ(picture_text(page, 476, 18, 1, white), "2");  // line 62 is line 2 of page 2
  EXPECT_EQ(picture_text(page, 556, 18, 1, white), "2");
  EXPECT_EQ(picture_text(page, 620, 18, 1, white), "4");
  EXPECT_EQ(line.rgb, back.rgb);
  EXPECT_TRUE(read_json(dir + "s.json")["text_mode"]);
}

TEST(EditorScenario, AnEditedFileReplacesItsOldSelf) {
  const std::string dir = scratch_dir();
  write_file(dir + "letter.txt", "Dear Ann,\r\nsee you soon.\r\n");
  Result r = run_vellux({"key space\nkey a\n"    // the about box, All characters
                         "key ins\ntype My \n"   // insert mode at the start of the text
                         "key end ctrl+right\n"  // the last line, then its end
                         "key enter\ntype Bob\n"  // Enter on the last line adds a line
                         "key ctrl+w\nkey enter\n"  // the file's own name, as offered
                         "key r\n"                  // Replace
                         "key esc\nkey n\n",
                         {"letter.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir + "letter.txt"), "My Dear Ann,\r\nsee you soon.\r\nBob\r\n");
}

// Ctrl+U as the first key after a file was opened from the command line
// takes nothing back: the undo copy is the first line, not empty.
TEST(EditorScenario, UndoAtOnceAfterTheStartKeepsTheFirstLine) {
  const std::string dir = scratch_dir();
  write_file(dir + "notes.txt", "first line\r\nsecond line\r\n");
  Result r = run_vellux({"key space\nkey a\n"
                         "key ctrl+u\n"
                         "state s.json\n"
                         "key esc\nkey n\n",
                         {"notes.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines"], nlohmann::json::array({"first line", "second line"}));
  EXPECT_EQ(s["undo_line"], "first line");
}

}  // namespace
}  // namespace vellux::test
