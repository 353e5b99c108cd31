// The real program, headless: the Status panel, the help card and the
// display and keyboard settings.
#include <gtest/gtest.h>

#include "support/picture.hh"
#include "support/run_program.hh"

namespace vellux::test {
namespace {

constexpr uint32_t black = 0x000000, blue = 0x0000AA, red = 0xAA0000, light_blue = 0x5555FF,
                   white = 0xFFFFFF;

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
  EXPECT_EQ(picture_text(p, 260, 160, 10, blue), "max_lines:");
  EXPECT_EQ(picture_text(p, 348, 160, 4, black), "4390");
  EXPECT_EQ(picture_text(p, 252, 176, 11, blue), "lines used:");
  EXPECT_EQ(picture_text(p, 348, 176, 2, black), "3 ");
  EXPECT_EQ(picture_text(p, 252, 192, 11, blue), "word_count:");
  EXPECT_EQ(picture_text(p, 348, 192, 2, black), "5 ");
  EXPECT_EQ(picture_text(p, 224, 220, 24, white), "Press any button or key!");
  EXPECT_EQ(p.at(300, 210), light_blue);
  Picture after = read_png(dir + "after.png");
  EXPECT_EQ(after.at(300, 210), 0x555555);  // the text window is back
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines"], nlohmann::json::array({"two  words", "", "  and three more "}));  // "q" typed nothing
  EXPECT_EQ(s["lines_used"], 3);
}

}  // namespace
}  // namespace vellux::test
