// The real program, headless: a file from the command line, saved through
// the file selector under a typed path, read with Ctrl+R, a Quit whose save
// fails going on with the editing, a one-line text kept, a named pipe refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

const std::string letter = "Dear Ann,\r\nthank you for the \xe6" "book\xe6.\r\n\r\nBob\r\n";

TEST(FilesScenario, AFileFromTheCommandLineIsSavedUnderATypedPathAndReplaces) {
  const std::string dir = scratch_dir();
  std::filesystem::create_directory(dir + "copies");
  write_file(dir + "letter.txt", letter);
  write_file(dir + "copies/out.txt", "an older text\r\n");
  const std::string script =
      "key space\n"         // the about box
      "key a\n"             // All characters
      "key ins\n"           // insert mode
      "type P.S. \n"        // an edit at the start of the text
      "key ctrl+w\n"
      "key tab\n"           // to the list: typing starts a new name
      "type " + dir + "copies/out.txt\n"
      "key enter\n"
      "key r\n"             // Replace
      "state s.json\n"
      "key esc\n"
      "key n\n";            // Quit without saving
  Result r = run_vellux({script, {"letter.txt"}}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir + "copies/out.txt"), "P.S. " + letter);
  EXPECT_EQ(read_file(dir + "letter.txt"), letter);
  EXPECT_EQ(std::filesystem::directory_iterator(dir + "copies")->path().filename(), "out.txt");

  auto selectors = r.events("file_selector");
  ASSERT_EQ(selectors.size(), 1u);
  EXPECT_EQ(selectors[0]["title"], "VELLUX v4.0 - Save File");
  EXPECT_EQ(selectors[0]["mask"], "*.*");  // the argument had no directory
  EXPECT_EQ(selectors[0]["default"], "letter.txt");
  EXPECT_EQ(selectors[0]["result"], dir + "copies/out.txt");
  auto alerts = r.events("alert");
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[1]["text"], "VELLUX v4.0||File already exists ...     ");
  EXPECT_EQ(alerts[1]["choice"], 1);
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["file_dir"], dir + "copies/");
  EXPECT_EQ(s["file_name"], "out.txt");
  EXPECT_EQ(s["lines_used"], 4);
  EXPECT_EQ(s["last_loaded_name"], "letter.txt");
}

TEST(FilesScenario, CtrlRReadsAChosenFile) {
  const std::string dir = scratch_dir();
  write_file(dir + "notes.txt", "one\r\ntwo\tthree\r\n");
  Result r = run_vellux({"key space\nkey ctrl+r\ntype notes.txt\nkey enter\nkey p\nstate s.json\nkey esc\nkey n\n"},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["lines"], nlohmann::json::array({"one", "two        three"}));
  EXPECT_EQ(s["file_name"], "notes.txt");
  EXPECT_EQ(s["file_dir"], dir);
  EXPECT_EQ(r.events("file_selector")[0]["title"], "VELLUX v4.0 - Read");
}

TEST(FilesScenario, QuitWhoseSaveFailsGoesOnEditing) {
  const std::string dir = scratch_dir();
  write_file(dir + "letter.txt", letter);
  Result r = run_vellux({"key space\nkey a\n"
                         "key esc\nkey s\nkey tab\ntype no/such/dir/x.txt\nkey enter\nkey enter\n"
                         "state s.json\n"
                         "key esc\nkey n\n",
                         {"letter.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_GE(alerts.size(), 3u);
  EXPECT_EQ(alerts[2]["text"], "VELLUX v4.0||'x.txt' not saved! |Error #76: No such file or directory ");
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["quit_flag"], false);
  EXPECT_EQ(s["lines_used"], 4);
  EXPECT_EQ(alerts.back()["text"], "VELLUX v4.0||Data in memory! Quit ...   ");
}


// A text of one line that holds something is a text: Esc asks before the
// program ends, and Ctrl+W writes it. One empty line is nothing to lose.
TEST(FilesScenario, AOneLineTextIsAskedAboutAndSaved) {
  const std::string dir = scratch_dir();
  Result quit = run_vellux({"key space\ntype hi\nkey esc\nkey a\nstate s.json\nkey esc\nkey n\n"}, dir);
  EXPECT_EQ(quit.exit_code, 0) << quit.err;
  auto alerts = quit.events("alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Data in memory! Quit ...   ");
  EXPECT_EQ(alerts[0]["choice"], 3);  // Abort: editing goes on
  EXPECT_EQ(read_json(dir + "s.json")["lines"], nlohmann::json::array({"hi"}));

  Result write = run_vellux({"key space\ntype hi\nkey ctrl+w\nkey tab\ntype one.txt\nkey enter\nkey esc\nkey n\n"},
                            dir);
  EXPECT_EQ(write.exit_code, 0) << write.err;
  EXPECT_EQ(read_file(dir + "one.txt"), "hi\r\n");

  Result empty = run_vellux({"key space\nkey ctrl+w\nkey enter\nkey esc\n"}, dir);
  EXPECT_EQ(empty.exit_code, 0) << empty.err;
  ASSERT_EQ(empty.events("alert").size(), 1u);
  EXPECT_EQ(empty.events("alert")[0]["text"], "VELLUX v4.0||Nothing to Save! ");
  EXPECT_TRUE(empty.events("file_selector").empty());
}


// A named pipe without a writer, given at start-up or chosen to merge, is
// refused before anything waits on it; the editing goes on.
TEST(FilesScenario, ANamedPipeIsRefusedAndNothingWaits) {
  const std::string dir = scratch_dir();
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0600), 0);
  Launch run{"key space\nkey enter\n"  // the about box, the refusal
             "type hi\nkey ctrl+r\nkey m\nkey tab\ntype pipe\nkey enter\nkey enter\n"
             "state s.json\nkey esc\nkey n\n",
             {"pipe"}};
  run.timeout_seconds = 20;
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  int refusals = 0;
  for (const auto& alert : r.events("alert"))
    if (alert["text"] == "VELLUX v4.0Error #75|Not a file but a named pipe") ++refusals;
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(read_json(dir + "s.json")["lines"], nlohmann::json::array({"hi"}));
}

}  // namespace
}  // namespace vellux::test
