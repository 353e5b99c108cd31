// The real program, started headless by script: start-up, the command line,
// bad settings and the ways it ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

TEST(StartupScenario, EscOnAnEmptyTextEndsWithCodeZero) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nkey esc\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back()["event"], "exit");
  EXPECT_EQ(r.log.back()["code"], 0);
  auto modes = r.events("mode");
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0]["mode"], 0x12);
  EXPECT_EQ(modes[1]["mode"], 3);  // text mode again on the way out
  EXPECT_TRUE(r.events("alert").empty());
}

TEST(StartupScenario, ScriptUsedUpWhileRunningEndsWithCodeThree) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nstate s.json\n"}, dir);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("script ended while the editor was running"), std::string::npos) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines_used"], 1);
  EXPECT_EQ(s["file_name"], "");
  EXPECT_EQ(s["file_dir"], "");  // no argument: the directory part is empty too
  EXPECT_EQ(s["max_lines"], 4390);
  EXPECT_EQ(s["lines"], nlohmann::json::array({""}));
}

TEST(StartupScenario, UnknownScriptCommandNamesTheLine) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nfly away\n"}, dir);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("script.txt:2: unknown command 'fly'"), std::string::npos) << r.err;
}

TEST(StartupScenario, HelpAndVersionAreAnsweredBeforeStarting) {
  const std::string dir = scratch_dir();
  Result help = run_vellux({"", {"--help"}}, dir);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: vellux [FILE]"), std::string::npos);
  EXPECT_TRUE(help.log.empty());
  Result version = run_vellux({"", {"--version"}}, dir);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.out.find("VELLUX 4.0"), std::string::npos);
}

TEST(StartupScenario, NoUsableDisplayRequiresVga) {
  const std::string dir = scratch_dir();
  Launch run{"key space\nkey esc\n"};
  run.display = "sdl";
  run.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("VELLUX v4.0 requires VGA!!!"), std::string::npos) << r.err;

  run.display = "vga";
  r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("VELLUX_DISPLAY must be sdl, terminal or headless"), std::string::npos) << r.err;
}

TEST(StartupScenario, CommandTailOfSpacesIsAFileNotFound) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nkey enter\nstate s.json\nkey esc\n", {"   "}}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||''| not found! ");
  EXPECT_EQ(alerts[0]["buttons"], "_OK!");
  EXPECT_EQ(alerts[0]["icon"], 3);
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["cmdline_length"], 0);
  EXPECT_EQ(s["file_name"], "");
}

TEST(StartupScenario, ArgumentEndingInASlashNamesNoFile) {
  const std::string dir = scratch_dir();
  std::filesystem::create_directory(dir + "docs");
  Result r = run_vellux({"key space\nkey enter\nkey esc\n", {"docs/"}}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||'docs/'| not found! ");
}

TEST(StartupScenario, FileArgumentIsSplitAtItsLastSlash) {
  const std::string dir = scratch_dir();
  std::filesystem::create_directory(dir + "docs");
  write_file(dir + "docs/letter.txt", "Dear Ann\r\n");
  Result r = run_vellux({"key space\nstate s.json\nkey esc\n", {"docs/letter.txt"}}, dir);
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["file_dir"], "docs/");
  EXPECT_EQ(s["file_name"], "letter.txt");
}

TEST(StartupScenario, BadSettingsAndConfigurationStillStart) {
  const std::string dir = scratch_dir();
  std::filesystem::create_directory(dir + "toolpath.cfg");
  Launch run{"key space\nstate s.json\nkey esc\n"};
  run.env = {{"VELLUX_MEMORY", "lots"}};
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("VELLUX_MEMORY=\"lots\" is not a number of bytes"), std::string::npos) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_GE(s["max_lines"], 100);
  EXPECT_EQ(s["utility_dir"], "c:\\qwk-dos\\utils\\");

  run.env = {{"VELLUX_CLOCK", "yesterday"}};
  r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("VELLUX_CLOCK"), std::string::npos);
}

}  // namespace
}  // namespace vellux::test
