// The real program, started headless by script: typing that wraps, and
// editing inside a wrapped paragraph.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

const std::string paragraph =
    "The editor keeps every line within seventy-nine characters: when a typed word reaches "
    "the end of the line, it is carried to the start of the next one, and the cursor follows "
    "it there, so that a paragraph can be typed without ever pressing Enter at all, as this "
    "one shows.";

// The characters of a text other than spaces, in order of their codes.
std::string characters(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  std::sort(out.begin(), out.end());
  return out;
}

TEST(EditingScenario, TypedParagraphWrapsAtTheLastSpaces) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\ntype " + paragraph + "\nstate s.json\nkey esc\nkey n\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines"], nlohmann::json::array({
                            "The editor keeps every line within seventy-nine characters: when a typed word",
                            "reaches the end of the line, it is carried to the start of the next one, and",
                            "the cursor follows it there, so that a paragraph can be typed without ever",
                            "pressing Enter at all, as this one shows.",
                        }));
  EXPECT_EQ(s["lines_used"], 4);
  EXPECT_EQ(s["cur_line"], 4);
  EXPECT_EQ(s["cur_col"], 42);
  EXPECT_EQ(s["cur_row"], 6);
  EXPECT_EQ(s["text_width"], 79);
  EXPECT_EQ(s["undo_line"], "pressing Enter at all, as this one shows");
  EXPECT_TRUE(r.events("bell").empty());
  // The margin beep on each of the last three lines, and Quit's question.
  EXPECT_EQ(r.events("tone").size(), 3u * 3 + 3);
}

// The cursor follows each carried word to the next line, so the typing goes
// on there; every line stays within 79 characters and no character is lost.
TEST(EditingScenario, TypingInsideAWrappedParagraphLosesNoCharacter) {
  const std::string dir = scratch_dir();
  const std::string added = "Typed again at the start of every line: ";
  Result r = run_vellux({"key space\ntype " + paragraph +
                             "\nkey home ins\ntype " + added + "\nstate s.json\nkey esc\nkey n\n"},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  std::string all;
  for (const auto& line : s["lines"]) {
    const std::string text = line.get<std::string>();
    EXPECT_LE(text.size(), 79u) << text;
    all += text;
  }
  EXPECT_EQ(characters(all), characters(added + paragraph));
  EXPECT_EQ(s["insert_mode"], true);
}

}  // namespace
}  // namespace vellux::test
