// The real program, headless: the utilities started from the Utilities menu
// and answered by script, the directory they hand back, the command shell,
// and the editor's state the same after every hand-over.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

namespace fs = std::filesystem;

// The editor's state without what the commands themselves set.
nlohmann::json editing_state(nlohmann::json s) {
  for (const char* k : {"command_code", "alert_choice", "undo_line"}) s.erase(k);
  return s;
}

// Utilities menu (the fifth title), then the item's hot letter.
const std::string utilities_menu = "key f1 right right right right ";

TEST(UtilitiesScenario, MakeFolderFromTheMenuAnsweredByScript) {
  const std::string dir = scratch_dir();
  // Two lines copied to the paste buffer, then marked as the block.
  Result r = run_vellux({"key space\ntype two words\nkey enter\ntype more\nkey up f2 down f3 f4\nkey n\n"
                         "key up f2 down f3\nstate before.json\n" +
                         utilities_menu + "m\ntype a new folder\nkey enter\nshot utility.png\nkey x\n"
                         "state after.json\nkey esc n\n"},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(dir + "a new folder"));
  auto exec = r.events("exec");
  ASSERT_EQ(exec.size(), 1u);
  EXPECT_EQ(exec[0]["path"], fs::canonical(VELLUX_BINARY).parent_path().string() + "/utilities/addfold.exe");
  EXPECT_EQ(exec[0]["tail"], "");
  // Text, cursor, block and paste buffer as they were.
  nlohmann::json before = read_json(dir + "before.json"), after = read_json(dir + "after.json");
  EXPECT_EQ(before["lines"], nlohmann::json::array({"two words", "more"}));
  EXPECT_EQ(before["block_marked"], true);
  EXPECT_EQ(before["block_end"], 2);
  EXPECT_EQ(before["paste_count"], 2);
  EXPECT_EQ(editing_state(after), editing_state(before));
}

TEST(UtilitiesScenario, ChangeDirectoryMovesTheEditorButReadKeepsFileDir) {
  const std::string dir = scratch_dir();
  fs::create_directory(dir + "sub dir");
  write_file(dir + "letter.txt", "Dear Ann\r\n");
  // Directory [Change] to "sub dir", then Read: the file selector still
  // starts where the editor's file was; then a folder made by the next
  // utility lands in the new current directory.
  Result r = run_vellux({"key space enter\n" + utilities_menu + "d\ntype sub dir\nkey enter\nkey x\n"
                         "key ctrl+r m esc\nstate s.json\n" +
                         utilities_menu + "m\ntype made here\nkey enter\nkey x\nkey esc n\n",
                         {dir + "letter.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto selector = r.events("file_selector");
  ASSERT_EQ(selector.size(), 1u);
  EXPECT_EQ(selector[0]["mask"], dir + "*.*");
  // The script's own files go to the new current directory too.
  EXPECT_EQ(read_json(dir + "sub dir/s.json")["file_dir"], dir);
  EXPECT_TRUE(fs::is_directory(dir + "sub dir/made here"));
  EXPECT_FALSE(fs::exists(dir + "made here"));
}

TEST(UtilitiesScenario, ScreenShowsTheUtilityOverThePictureAndComesBack) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\n" + utilities_menu + "f\nshot during.png\nkey x\nshot after.png\nkey esc\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> modes;
  for (const auto& e : r.events("mode")) modes.push_back(std::to_string(e["mode"].get<int>()));
  // Graphics at start, graphics again after the utility, text at the end.
  EXPECT_EQ(modes, (std::vector<std::string>{"18", "18", "3"}));
  EXPECT_NE(read_file(dir + "during.png"), read_file(dir + "after.png"));
}

TEST(UtilitiesScenario, ShellTypedIntoAndLeftWithExit) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\ntype kept\nkey enter\ntype text\nkey f2\nkey up f3 f4\nkey n\nkey f2 end\n"
                         "state before.json\nkey alt+d\nshot prompt.png\ntype echo made by >marker\nkey enter\n"
                         "shot shell.png\ntype exit\nkey enter\nstate after.json\nkey esc n\n",
                         {},
                         {{"SHELL", "/bin/sh"}}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir + "marker"), "made by\n");
  auto exec = r.events("exec");
  ASSERT_EQ(exec.size(), 1u);
  EXPECT_EQ(exec[0]["path"], "/bin/sh");
  nlohmann::json before = read_json(dir + "before.json"), after = read_json(dir + "after.json");
  EXPECT_EQ(before["lines"], nlohmann::json::array({"kept", "text"}));
  EXPECT_EQ(before["block_marked"], true);
  EXPECT_EQ(before["paste_filled"], true);
  EXPECT_EQ(editing_state(after), editing_state(before));
}

TEST(UtilitiesScenario, ComspecIsTheShellBeforeShell) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\nkey alt+d\ntype exit\nkey enter\nkey esc\n", {},
                         {{"COMSPEC", "/bin/sh"}, {"SHELL", "/nonexistent/shell"}}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.events("exec").size(), 1u);
  EXPECT_EQ(r.events("exec")[0]["path"], "/bin/sh");
}

TEST(UtilitiesScenario, ToolpathWithoutTheFinalSlashGivesTheCantFindAlert) {
  const std::string dir = scratch_dir();
  // A folder with capitals: the alert names it as written, since an
  // upper-cased path names a folder that does not exist.
  const std::string tools = dir + "My Tools";
  fs::create_directory(tools);
  write_file(dir + "toolpath.cfg", tools + "\r\n");
  Result r = run_vellux({"key space\n" + utilities_menu + "k\nkey enter\nkey esc\n"}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||can't find zapfile.exe|must be in " + tools + "!");
  EXPECT_EQ(alerts[0]["buttons"], "_Abort");
  EXPECT_EQ(alerts[0]["icon"], 3);
  EXPECT_EQ(alerts[0]["default"], 1);
  EXPECT_TRUE(r.events("exec").empty());
  EXPECT_EQ(r.events("bell").size(), 1u);
}

TEST(UtilitiesScenario, ScriptEndingWhileAUtilityRunsEndsItToo) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\n" + utilities_menu + "m\n"}, dir);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("script ended while the editor was running"), std::string::npos);
}

}  // namespace
}  // namespace vellux::test
