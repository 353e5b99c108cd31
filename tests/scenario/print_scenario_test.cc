// The real program, started headless by script: the Layout panel, Centre and
// Case Flip, and printing to a raw file target.
#include <gtest/gtest.h>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

TEST(PrintScenario, LayoutPanelClicksChangeTheSettings) {
  const std::string dir = scratch_dir();
  // Ctrl+L: the text width up three times, pica on (76 and 2), the top
  // margin down once, closed by Esc (which must not reach the editor as
  // Quit); then again, NLQ on, closed by a click on the instructions.
  const std::string script =
      "key space\nkey ctrl+l\n"
      "click 420 152 left\nclick 420 152 left\nclick 420 152 left\n"
      "click 212 264 left\nclick 212 200 left\nkey esc\n"
      "key ctrl+l\nclick 420 248 left\nclick 320 300 left\n"
      "shot layout.png\nstate s.json\nkey esc\n";
  Result r = run_vellux({script}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["text_width"], 76);
  EXPECT_EQ(s["left_margin"], 2);
  EXPECT_EQ(s["top_margin"], 1);
  EXPECT_EQ(s["pica"], true);
  EXPECT_EQ(s["nlq"], true);
  EXPECT_EQ(s["fanfold"], true);
  EXPECT_EQ(s["page_length"], 66);
  EXPECT_EQ(s["text_length"], 60);
}

TEST(PrintScenario, CentreAndCaseFlip) {
  const std::string dir = scratch_dir();
  write_file(dir + "t.txt", "  hello world  \r\nabc\r\n");
  // The text width comes from the longest line read (15).
  Result r = run_vellux({"key space\nkey a\nkey ctrl+c\nkey down ctrl+left alt+x alt+x\nstate s.json\nkey esc\nkey n\n",
                         {"t.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  ASSERT_EQ(s["lines"].size(), 2u);
  const int width = s["text_width"];
  const std::string centred = std::string(static_cast<size_t>((width - 11) / 2), ' ') + "hello world";
  EXPECT_EQ(s["lines"][0], centred);
  EXPECT_EQ(s["lines"][1], "ABc");
  EXPECT_EQ(s["cur_col"], 3);
}

}  // namespace
}  // namespace vellux::test
