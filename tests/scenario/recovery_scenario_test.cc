// The real program, headless: the recovery file. Killed with SIGKILL while
// typing, the next start offers the copy, and Use gives back the text; a
// save or a normal end removes the copy; Delete and Keep.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

namespace fs = std::filesystem;

std::string state_of(const std::string& dir) { return dir.substr(0, dir.size() - 1) + ".state"; }

std::vector<std::string> recovery_files(const std::string& dir) {
  std::vector<std::string> found;
  const std::string state = state_of(dir) + "/vellux";
  if (!fs::exists(state)) return found;
  for (const auto& e : fs::directory_iterator(state))
    if (e.path().filename().string().ends_with(".recovery")) found.push_back(e.path().filename().string());
  return found;
}

int recovery_events(const std::string& log) {
  if (!fs::exists(log)) return 0;
  std::istringstream lines(read_file(log));
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.find("\"event\":\"recovery\"") != std::string::npos;
  return count;
}

// Words w0001, w0002, ... typed half a virtual second apart.
std::string typing(int words) {
  std::string script = "key space\nkey ins\n";
  char word[16];
  for (int i = 1; i <= words; ++i) {
    std::snprintf(word, sizeof word, "w%04d ", i);
    script += std::string("type ") + word + "\nwait 9\n";
  }
  return script;
}

std::vector<std::string> words_of(const nlohmann::json& lines) {
  std::vector<std::string> words;
  for (const auto& line : lines) {
    std::istringstream in(line.get<std::string>());
    for (std::string w; in >> w;) words.push_back(w);
  }
  return words;
}

// Starts the editor on the script, kills it with SIGKILL once it has kept
// `copies` recovery copies, and returns the log's recovery events.
std::vector<nlohmann::json> kill_while_typing(const std::string& dir, const std::string& script, int copies) {
  write_file(dir + "script.txt", script);
  const std::string log = dir + "killed.jsonl";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("VELLUX_DISPLAY", "headless", 1);
    setenv("VELLUX_SCRIPT", (dir + "script.txt").c_str(), 1);
    setenv("VELLUX_LOG", log.c_str(), 1);
    setenv("VELLUX_MEMORY", "400000", 1);
    setenv("XDG_STATE_HOME", state_of(dir).c_str(), 1);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execl(VELLUX_BINARY, VELLUX_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (recovery_events(log) < copies && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ADD_FAILURE() << "the editor ended before it was killed";
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::vector<nlohmann::json> events;
  std::istringstream lines(read_file(log));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"event\":\"recovery\"") == std::string::npos) continue;
    events.push_back(nlohmann::json::parse(line));
  }
  return events;
}

TEST(RecoveryScenario, KilledWhileTypingTheNextStartOffersTheText) {
  const std::string dir = scratch_dir();
  const auto events = kill_while_typing(dir, typing(4000), 4);
  ASSERT_GE(events.size(), 4u);
  // A copy at least every two seconds while the typing goes on.
  for (size_t i = 1; i < events.size(); ++i)
    EXPECT_LE(events[i]["ticks"].get<long long>() - events[i - 1]["ticks"].get<long long>(), 37 + 9);
  ASSERT_EQ(recovery_files(dir).size(), 1u);

  Result r = run_vellux({"key space\nkey enter\nstate s.json\nkey ctrl+w\nkey tab\ntype " + dir +
                             "kept.txt\nkey enter\nkey esc\nkey n\n",
                         {}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_GE(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||A newer copy of 'untitled'|was kept when VELLUX|ended. Use it?");
  EXPECT_EQ(alerts[0]["buttons"], "_Use|_Delete|_Keep");
  EXPECT_EQ(alerts[0]["default"], 1);
  const nlohmann::json s = read_json(dir + "s.json");
  // Every word up to the last copy, in order, and nothing else.
  const std::vector<std::string> words = words_of(s["lines"]);
  ASSERT_GE(words.size(), 4u);
  for (size_t i = 0; i < words.size(); ++i) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "w%04zu", i + 1);
    ASSERT_EQ(words[i], expected) << "word " << i;
  }
  // The last copy logged, or one the kill came right after.
  EXPECT_GE(s["lines_used"].get<int>(), events.back()["lines"].get<int>());
  // Saved and ended: no copy is left.
  EXPECT_TRUE(recovery_files(dir).empty());
  EXPECT_TRUE(fs::exists(dir + "kept.txt"));
}

TEST(RecoveryScenario, DeleteAndKeepAndACopyOfAnotherFile) {
  const std::string dir = scratch_dir();
  write_file(dir + "other.txt", "another file\r\n");
  kill_while_typing(dir, typing(400), 1);
  // The copy was kept for a text without a file. Keep: the empty text, the
  // copy stays; a start on a file: nothing offered; Delete: the copy goes.
  ASSERT_EQ(recovery_files(dir).size(), 1u);
  Result keep = run_vellux({"key space\nkey k\nstate s.json\nkey esc\n"}, dir);
  EXPECT_EQ(keep.exit_code, 0) << keep.err;
  EXPECT_EQ(read_json(dir + "s.json")["lines"], nlohmann::json::array({""}));
  EXPECT_EQ(recovery_files(dir).size(), 1u);
  Result other = run_vellux({"key space\nkey a\nstate s.json\nkey esc\nkey n\n", {"other.txt"}}, dir);
  EXPECT_EQ(other.exit_code, 0) << other.err;
  for (const auto& alert : other.events("alert")) EXPECT_EQ(alert["text"].get<std::string>().find("newer copy"), std::string::npos);
  Result del = run_vellux({"key space\nkey d\nstate s.json\nkey esc\n"}, dir);
  EXPECT_EQ(del.exit_code, 0) << del.err;
  EXPECT_TRUE(recovery_files(dir).empty());
}

TEST(RecoveryScenario, ANamedFileIsOfferedItsCopyAndASaveRemovesIt) {
  const std::string dir = scratch_dir();
  write_file(dir + "doc.txt", "the file\r\n");
  // Typed into doc.txt for a few seconds, then killed.
  std::string script;
  for (int i = 0; i < 400; ++i) script += "type x\nwait 9\n";
  // Started without arguments: the named text comes from Ctrl+R.
  const auto events = kill_while_typing(dir, "key space\nkey ctrl+r\ntype doc.txt\nkey enter\nkey a\nkey ins\n" + script,
                                        2);
  ASSERT_GE(events.size(), 2u);
  Result r = run_vellux({"key space\nkey u\nstate s.json\nkey ctrl+w\nkey enter\nkey r\nkey esc\nkey n\n", {"doc.txt"}}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto alerts = r.events("alert");
  ASSERT_GE(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||A newer copy of 'doc.txt'|was kept when VELLUX|ended. Use it?");
  const nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["file_name"], "doc.txt");
  const std::string first = s["lines"][0];
  EXPECT_TRUE(first.starts_with("xxxx")) << first;
  EXPECT_TRUE(first.ends_with("the file")) << first;
  EXPECT_TRUE(recovery_files(dir).empty());
  EXPECT_EQ(read_file(dir + "doc.txt").substr(0, 4), "xxxx");
}

}  // namespace
}  // namespace vellux::test
