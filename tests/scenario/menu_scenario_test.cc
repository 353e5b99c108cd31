// The real program, headless: the menu bar by keyboard and mouse, the about
// box at start and on request.
#include <gtest/gtest.h>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

std::vector<std::string> event_names(const Result& r) {
  std::vector<std::string> names;
  for (const auto& e : r.log) names.push_back(e["event"]);
  return names;
}

TEST(MenuScenario, F1AndTheArrowsWalkTheMenusAndEnterChooses) {
  const std::string dir = scratch_dir();
  // Block menu, two items down: Copy Buffer, entry 12 (with nothing marked, its alert).
  Result r = run_vellux({"key space\nkey f1 right down down enter\nkey enter\nstate s.json\nkey esc\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(dir + "s.json")["command_code"], 12);
  // Round the left end to Help, up round the top to Quit: the program ends.
  r = run_vellux({"key space\nkey f1 left up enter\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.log.back()["event"], "exit");
}

TEST(MenuScenario, HotLetterChoosesInEitherCase) {
  const std::string dir = scratch_dir();
  for (const char* letter : {"s", "S"}) {
    // Space closes the Status panel.
    Result r = run_vellux(
        {std::string("key space\nkey f1 right right ") + letter + "\nkey space\nstate s.json\nkey esc\n"}, dir);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_json(dir + "s.json")["command_code"], 28) << letter;  // Text menu, <_S>tatus
  }
}

TEST(MenuScenario, ClickOnFileThenOnExitEndsTheProgram) {
  const std::string dir = scratch_dir();
  // " File " spans x 8..55 of the bar; " E<_X>it", its last item, y 102..117.
  Result r = run_vellux({"key space\nclick 20 10 left\nclick 30 110 left\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.log.back()["event"], "exit");
  EXPECT_TRUE(r.events("alert").empty());
}

TEST(MenuScenario, ClickElsewhereClosesTheMenuAndEditingGoesOn) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nclick 20 10 left\nclick 600 400 left\nstate s.json\nkey esc\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_json(dir + "s.json")["command_code"], 0);
}

TEST(MenuScenario, AboutBoxAtStartBeforeTheFileAndAgainOnRequest) {
  const std::string dir = scratch_dir();
  // The box comes first (its attention signal), then the not-found alert.
  Result r = run_vellux({"key space\nkey enter\nkey ctrl+a\nkey x\nkey f1 left a\nclick 300 300 left\n"
                         "state s.json\nkey esc\n",
                         {"missing.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> expected = {"pointer", "mode", "typematic", "tone", "tone", "tone",
                                             "bell",    "alert", "tone",     "tone", "tone", "tone",
                                             "tone",    "tone",  "mode",     "exit"};
  EXPECT_EQ(event_names(r), expected);
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["command_code"], 52);
  EXPECT_EQ(s["lines"], nlohmann::json::array({""}));  // the closing keys typed nothing
}

}  // namespace
}  // namespace vellux::test
