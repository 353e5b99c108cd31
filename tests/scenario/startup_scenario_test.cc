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

// The options are answered before the editor starts (no log, no screen);
// a wrong command line is a usage line on standard error and code 2.
TEST(StartupScenario, CommandLineOptionsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* out;  // expected in standard output, or ""
    const char* err;  // expected in standard error, or ""
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: vellux [-h | --help] [-V | --version] [--] [FILE]", ""},
      {{"-h"}, 0, "-V, --version", ""},
      {{"a.txt", "-h"}, 0, "usage: vellux", ""},
      {{"--version"}, 0, "VELLUX 4.0", ""},
      {{"-V"}, 0, "VELLUX 4.0", ""},
      {{"-x"}, 2, "", "vellux: unknown option '-x'\nusage: vellux"},
      {{"--colour"}, 2, "", "unknown option '--colour'"},
      {{"a.txt", "b.txt"}, 2, "", "vellux: one file at a time (2 names given)\nusage: vellux"},
      {{"--", "-h", "b"}, 2, "", "one file at a time"},
  };
  const std::string dir = scratch_dir();
  for (const Case& c : cases) {
    std::string name;
    for (const auto& a : c.args) name += a + " ";
    Result r = run_vellux({"", c.args}, dir);
    EXPECT_EQ(r.exit_code, c.code) << name << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << name << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << name << r.err;
    EXPECT_TRUE(r.log.empty()) << name;
  }
}

// After "--" a name that looks like an option is the file to open.
TEST(StartupScenario, DoubleDashOpensAFileNamedLikeAnOption) {
  const std::string dir = scratch_dir();
  write_file(dir + "-h", "first line\r\nsecond\r\n");
  Result r = run_vellux({"key space\nkey a\nstate s.json\nkey esc\nkey n\n", {"--", "-h"}}, dir);
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["file_name"], "-h");
  EXPECT_EQ(s["lines"][0], "first line");
}

TEST(StartupScenario, NoUsableDisplayRequiresVga) {
  const std::string dir = scratch_dir();
  Launch run{"key space\nkey esc\n"};
  run.display = "sdl";
  run.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("VELLUX v4.0 requires VGA!!!"), std::string::npos) << r.err;

  // No display server and no driver named: the drivers that draw into
  // memory do not count. (Without the check the window nobody sees waits
  // for ever and the run is stopped.)
  run.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", dir}};
  run.timeout_seconds = 20;
  r = run_vellux(run, dir);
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
  // The utilities that come with the program, beside it.
  EXPECT_EQ(s["utility_dir"], std::filesystem::canonical(VELLUX_BINARY).parent_path().string() + "/utilities/");

  run.env = {{"VELLUX_CLOCK", "yesterday"}};
  r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("VELLUX_CLOCK"), std::string::npos);
}

}  // namespace
}  // namespace vellux::test
