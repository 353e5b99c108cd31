// The real program, headless, made to end from outside while it runs: the
// "shell" of Alt+D is a small script that sends the signal to the editor
// (its parent), so that the signal comes at a known step. What is checked
// is the emergency save: where it goes, under which name, what standard
// error says; and the waits that an ending signal or the script's clock
// must not be held up by.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

namespace fs = std::filesystem;

// A "shell" that runs `before`, sends SIG to the editor and then waits
// long, noting in `got` the signal passed on to it (the hang-up that the
// editor's end brings is ignored).
std::string killer_shell(const std::string& dir, const std::string& sig, const std::string& before = "") {
  const std::string path = dir + "killer.sh";
  write_file(path, "#!/bin/sh\n" + before + "\n" + (sig == "HUP" ? "" : "trap '' HUP\n") + "trap 'echo " + sig +
                       " >\"" + dir + "got\"; exit 0' " + sig + "\nkill -" + sig +
                       " $PPID\nn=0\nwhile [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n");
  chmod(path.c_str(), 0755);
  return path;
}

// The editor with `args`, typing `text`, then Alt+D: the killer ends it.
Result ended_while_typed(const std::string& dir, const std::string& text, const std::vector<std::string>& args,
                         std::map<std::string, std::string> env, const std::string& cwd = "") {
  // With a file: the about box, then All for the load's question.
  Launch run{std::string(args.empty() ? "key space" : "key space\nkey a") + "\ntype " + text + "\nkey alt+d\n", args,
             std::move(env)};
  run.timeout_seconds = 20;  // the killer waits 30 s: the editor must not
  return run_vellux(run, cwd.empty() ? dir : cwd);
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(EndingScenario, TheSignalWhileTheShellRunsSavesAtOnceAndIsPassedOn) {
  const std::string dir = scratch_dir();
  fs::create_directories(dir + "home");
  // A text of no file: saved in the current folder, before home.
  Result r = ended_while_typed(dir, "kept", {}, {{"COMSPEC", killer_shell(dir, "TERM")}, {"HOME", dir + "home"}});
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  EXPECT_EQ(read_file(dir + "vellux.save"), "kept\r\n");
  EXPECT_EQ(r.err, "vellux: the text was saved in " + dir + "vellux.save\n");
  // The shell was told too.
  for (int i = 0; i < 50 && !exists(dir + "got"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read_file(dir + "got"), "TERM\n");
}

// Sent by another process, the fault signals end the program like SIGTERM.
TEST(EndingScenario, FaultSignalsSentFromOutsideSaveTheText) {
  for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{
           {"SEGV", SIGSEGV}, {"BUS", SIGBUS}, {"ABRT", SIGABRT}, {"FPE", SIGFPE},
           {"ILL", SIGILL}, {"TRAP", SIGTRAP}, {"SYS", SIGSYS}}) {
    SCOPED_TRACE(name);
    const std::string dir = scratch_dir();
    Result r = ended_while_typed(dir, "kept " + name, {}, {{"COMSPEC", killer_shell(dir, name)}, {"HOME", dir}});
    EXPECT_EQ(r.exit_code, 128 + number) << r.err;
    EXPECT_EQ(read_file(dir + "vellux.save"), "kept " + name + "\r\n");
  }
}

// A .save already there is never written over: the next free name is taken
// and named.
TEST(EndingScenario, AnEarlierSaveIsKeptAndTheNextFreeNameTaken) {
  const std::string dir = scratch_dir();
  write_file(dir + "doc.txt", "old\r\n");
  write_file(dir + "doc.txt.save", "first rescue\r\n");
  write_file(dir + "doc.txt.save.1", "second rescue\r\n");
  Result r = ended_while_typed(dir, "third", {"doc.txt"}, {{"COMSPEC", killer_shell(dir, "HUP")}, {"HOME", dir}});
  EXPECT_EQ(r.exit_code, 128 + SIGHUP) << r.err;
  EXPECT_EQ(read_file(dir + "doc.txt.save"), "first rescue\r\n");
  EXPECT_EQ(read_file(dir + "doc.txt.save.1"), "second rescue\r\n");
  EXPECT_EQ(read_file(dir + "doc.txt.save.2"), "third\r\n");  // typed over "old"
  EXPECT_EQ(r.err, "vellux: the text was saved in " + dir + "doc.txt.save.2\n");
}

// Names of 236 to 255 bytes: NAME.save would be too long, so the name is cut
// to fit (and the message says so); the file's own save fits as well.
TEST(EndingScenario, LongNamesAreSavedUnderANameThatFits) {
  for (size_t length : {236u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string dir = scratch_dir();
    const std::string name = std::string(length - 4, 'n') + ".txt";
    write_file(dir + name, "old\r\n");
    // Ctrl+W, Enter, R: the file's own name, replaced.
    Launch save{"key space\nkey a\ntype new \nkey ctrl+w\nkey enter\nkey r\nkey esc\nkey n\n", {name}};
    Result w = run_vellux(save, dir);
    EXPECT_EQ(w.exit_code, 0) << w.err;
    EXPECT_EQ(read_file(dir + name), "new \r\n");  // typed over "old"
    for (const auto& a : w.events("alert")) EXPECT_EQ(a["text"].get<std::string>().find("Error"), std::string::npos);

    Result r = ended_while_typed(dir, "x", {name}, {{"COMSPEC", killer_shell(dir, "TERM")}, {"HOME", dir}});
    EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
    const bool cut = name.size() + 5 > 255;
    const std::string saved = cut ? name.substr(0, 250) + ".save" : name + ".save";
    EXPECT_EQ(read_file(dir + saved), "xew \r\n");
    EXPECT_EQ(r.err, "vellux: the text was saved in " + dir + saved +
                         (cut ? " (the name " + name + ".save is too long for a file)" : "") + "\n");
    // No temporary file was left beside it.
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path().filename();
  }
}

// Where the file's folder and home take nothing (a folder gone, /sys), the
// current folder does; where that is gone too, the state folder, made for it.
TEST(EndingScenario, TheSaveGoesOnToTheCurrentFolderThenTheStateFolder) {
  const std::string dir = scratch_dir();
  fs::create_directories(dir + "docs");
  fs::create_directories(dir + "here");
  write_file(dir + "docs/a.txt", "a\r\n");
  const std::string gone = "rm -rf '" + dir + "docs'";
  Result r = ended_while_typed(dir, "one", {dir + "docs/a.txt"},
                               {{"COMSPEC", killer_shell(dir, "TERM", gone)}, {"HOME", "/sys"}}, dir + "here/");
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  EXPECT_EQ(read_file(dir + "here/a.txt.save"), "one\r\n");

  fs::create_directories(dir + "docs");
  write_file(dir + "docs/a.txt", "a\r\n");
  const std::string all_gone = "rm -rf '" + dir + "docs' '" + dir + "here'";
  r = ended_while_typed(dir, "two", {dir + "docs/a.txt"},
                        {{"COMSPEC", killer_shell(dir, "TERM", all_gone)}, {"HOME", "/sys"},
                         {"XDG_STATE_HOME", dir + "state"}},
                        dir + "here/");
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  ASSERT_TRUE(exists(dir + "state/vellux/a.txt.save")) << r.err;
  EXPECT_EQ(read_file(dir + "state/vellux/a.txt.save"), "two\r\n");
  EXPECT_EQ(r.err.substr(r.err.rfind("vellux:")), "vellux: the text was saved in " + dir + "state/vellux/a.txt.save\n");
}

// A file name that holds an escape sequence (OSC 52 would set the terminal's
// clipboard) reaches standard error with its control bytes shown as \xNN.
TEST(EndingScenario, FileNamesOnStandardErrorCarryNoControlBytes) {
  const std::string dir = scratch_dir();
  const std::string name = "\x1b]52;c;SGk=\x07" "doc\x9b.txt";
  write_file(dir + name, "x\r\n");
  Result r = ended_while_typed(dir, "y", {name}, {{"COMSPEC", killer_shell(dir, "HUP")}, {"HOME", dir}});
  EXPECT_EQ(r.exit_code, 128 + SIGHUP) << r.err;
  EXPECT_EQ(read_file(dir + name + ".save"), "y\r\n");
  EXPECT_EQ(r.err, "vellux: the text was saved in " + dir + "\\x1B]52;c;SGk=\\x07doc\\x9B.txt.save\n");
}

// A shell that cannot be started, or a utility that crashes or may not be
// run: the system's reason in an alert once the editor's screen is back.
TEST(EndingScenario, AProgramThatCannotRunOrCrashesIsReported) {
  const std::string dir = scratch_dir();
  Result shell = run_vellux({"key space\nkey alt+d\nstate s.json\nkey enter\nkey esc\n", {},
                             {{"COMSPEC", "/usr/bin/no-such-shell"}}},
                            dir);
  EXPECT_EQ(shell.exit_code, 0) << shell.err;
  auto alerts = shell.events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||can't run |'/usr/bin/no-such-shell': |No such file or directory");
  EXPECT_EQ(alerts[0]["buttons"], "_Abort");

  // The utilities: one that crashes, one that may not be run.
  fs::create_directories(dir + "tools");
  write_file(dir + "tools/dskroom.exe", "#!/bin/sh\nkill -SEGV $$\n");
  chmod((dir + "tools/dskroom.exe").c_str(), 0755);
  write_file(dir + "tools/dupfile.exe", "not a program\n");
  chmod((dir + "tools/dupfile.exe").c_str(), 0644);
  write_file(dir + "toolpath.cfg", dir + "tools/\r\n");
  const std::string menu = "key f1 right right right right ";
  Result tools = run_vellux({"key space\n" + menu + "f\nkey enter\n" + menu + "c\nkey enter\nkey esc\n"}, dir);
  EXPECT_EQ(tools.exit_code, 0) << tools.err;
  alerts = tools.events("alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||can't run |'" + dir + "tools/dskroom.exe': |Segmentation fault");
  EXPECT_EQ(alerts[1]["text"], "VELLUX v4.0||can't run |'" + dir + "tools/dupfile.exe': |Permission denied");
}

// A wait while a child runs moves the virtual clock by all its ticks at
// once: ten minutes of waiting are over long before the run's time limit.
TEST(EndingScenario, AWaitWhileAChildRunsTakesNoRealTime) {
  const std::string dir = scratch_dir();
  write_file(dir + "sh.sh", "#!/bin/sh\nread line\n");
  chmod((dir + "sh.sh").c_str(), 0755);
  Launch run{"key space\nkey alt+d\nwait 10920\ntype x\nkey enter\nstate s.json\nkey esc\n", {},
             {{"COMSPEC", dir + "sh.sh"}, {"VELLUX_CLOCK", "2026-01-01T10:00:00"}}};
  run.timeout_seconds = 30;  // 10920 ticks at one settle each took about 6 minutes
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.events("alert").empty());
}

// A print command that never ends: the keys are read while it runs, and
// an ending signal is acted on at once.
TEST(EndingScenario, APrintCommandThatNeverEndsDoesNotHoldUpTheEnd) {
  const std::string dir = scratch_dir();
  Launch run{"key space\ntype to print\nkey enter\ntype more\nkey ctrl+p\nwait 1000\n", {},
             {{"VELLUX_PRINTER", "|kill -TERM $PPID; exec sleep 30"}, {"HOME", dir}}};
  run.timeout_seconds = 20;
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  EXPECT_EQ(read_file(dir + "vellux.save"), "to print\r\nmore\r\n");
}

// A job larger than the pipe to a command that reads nothing: the editor
// waits for room to write, and that wait too gives way to an ending signal.
TEST(EndingScenario, APrintCommandThatTakesNoBytesDoesNotHoldUpTheEnd) {
  const std::string dir = scratch_dir();
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "a line of the long text that fills the pipe to the command\r\n";
  write_file(dir + "long.txt", text);
  Launch run{"key space\nkey a\nkey ctrl+p\nwait 100000000\n", {"long.txt"},
             {{"VELLUX_PRINTER", "|sleep 1; kill -TERM $PPID; exec sleep 30"}, {"HOME", dir}}};
  run.timeout_seconds = 20;
  Result r = run_vellux(run, dir);
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
  EXPECT_EQ(read_file(dir + "long.txt.save"), text);
}

}  // namespace
}  // namespace vellux::test
