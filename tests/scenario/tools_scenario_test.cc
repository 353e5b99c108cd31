// The real program, headless: the Status panel, the help card and the
// display and keyboard settings.
#include <gtest/gtest.h>

#include "support/picture.hh"
#include "support/run_program.hh"

namespace vellux::test {
namespace {

constexpr uint32_t black = 0x000000, blue = 0x0000AA, red = 0xAA0000, light_blue = 0x5555FF,
                   white = 0xFFFFFF;

// The picture is taken while the panel is up and again once q has closed it. The state is saved
// after that, so a q that had reached the text would show in it.
TEST(ToolsScenario, StatusPanelCountsTheWordsOfTheLoadedFile) {
  const std::string dir = scratch_dir();
  write_file(dir + "notes.txt", "two  words\r\n\r\n  and three more \r\n");
  Result r = run_vellux({"key space\nkey a\n"  // the about box, All characters
                         "key ctrl+s\nshot status.png\nkey q\nshot after.png\nstate s.json\n"
                         "key ctrl+q\nkey n\n",
                         {"notes.txt"},
                         {{"VELLUX_MEMORY", "400000"}}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Picture p = read_png(dir + "status.png");
  EXPECT_EQ(picture_text(p, 240, 140, 20, red), "VELLUX v4.0 - Status");
  // Labels end at one edge and values start one cell later: 260 + 10 * 8 and 252 + 11 * 8 both
  // give 340, and the values stand at 348.
  EXPECT_EQ(picture_text(p, 260, 160, 10, blue), "max_lines:");
  EXPECT_EQ(picture_text(p, 348, 160, 4, black), "4390");
  EXPECT_EQ(picture_text(p, 252, 176, 11, blue), "lines used:");
  // Two cells are read, so that a second digit would fail the test.
  EXPECT_EQ(picture_text(p, 348, 176, 2, black), "3 ");
  EXPECT_EQ(picture_text(p, 252, 192, 11, blue), "word_count:");
  // The doubled blank, the empty line and the blanks at the ends of a line add no words: two on
  // the first line and three on the third make 5.
  EXPECT_EQ(picture_text(p, 348, 192, 2, black), "5 ");
  EXPECT_EQ(picture_text(p, 224, 220, 24, white), "Press any button or key!");
  // Panel background between the last row of values and the prompt; the same point is read again
  // once the panel is closed.
  EXPECT_EQ(p.at(300, 210), light_blue);
  Picture after = read_png(dir + "after.png");
  EXPECT_EQ(after.at(300, 210), 0x555555);  // the text window is back
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines"], nlohmann::json::array({"two  words", "", "  and three more "}));  // "q" typed nothing
  EXPECT_EQ(s["lines_used"], 3);
}

TEST(ToolsScenario, HelpCardFromTheMenuClosedByAClickThatGoesNoFurther) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nkey f1 left h\nshot help.png\nclick 300 300 left\nshot back.png\n"
                         "state s.json\nkey esc\n"},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Picture help = read_png(dir + "help.png");
  EXPECT_EQ(help.at(600, 300), light_blue);
  EXPECT_EQ(help.at(320, 458), white);  // the separator
  EXPECT_EQ(help.at(320, 459), black);
  Picture back = read_png(dir + "back.png");
  EXPECT_EQ(back.at(600, 300), 0x555555);
  EXPECT_EQ(back.at(4, 4), blue);  // the menu bar
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["command_code"], 49);
  // The click was at x 300, which is column 38 (300 / 8 + 1).
  EXPECT_EQ(s["cur_col"], 1);  // the click did not place the cursor
  EXPECT_TRUE(r.events("alert").empty());
}

TEST(ToolsScenario, KolorFlipAndCursorSpeedInTheStateAndTheLog) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nkey ctrl+k\nshot flip.png\nkey alt+c\nkey s\nkey m\nstate s.json\nkey esc\n"},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  Picture flip = read_png(dir + "flip.png");
  // y 25 lies in screen row 2 (y 16 to 31), above row 3, where the text window starts.
  EXPECT_EQ(flip.at(320, 25), black);   // the strip under the menu bar
  EXPECT_EQ(flip.at(636, 300), black);  // column 80
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_FALSE(s["colour_flip"]);
  // The state holds 4 and 3 for the choices made with s and m, while the log below has 3 and 17
  // for the same setting.
  EXPECT_EQ(s["repeat_delay"], 4);
  EXPECT_EQ(s["repeat_rate"], 3);
  const auto set = r.events("typematic");
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0], (nlohmann::json{{"event", "typematic"}, {"delay", 0}, {"rate", 0}}));  // at start
  EXPECT_EQ(set[1], (nlohmann::json{{"event", "typematic"}, {"delay", 3}, {"rate", 17}}));
}

}  // namespace
}  // namespace vellux::test
