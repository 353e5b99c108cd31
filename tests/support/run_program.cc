/*
 * Forks and executes the program with its output and error on pipes, drains both until they close
 * or a deadline passes, then reaps the child and parses the log it wrote. write_file hands the
 * script over through the directory, and read_file brings the log back. The parsed entries stay in
 * the Result, where events() picks them out by name.
 */
#include "support/run_program.hh"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/shared_scratch.hh"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace vellux::test {

namespace fs = std::filesystem;

std::vector<nlohmann::json> Result::events(const std::string& name) const {
  std::vector<nlohmann::json> found;
  for (const auto& e : log)
    if (e["event"] == name) found.push_back(e);
  return found;
}

std::string scratch_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterized tests have '/' in their names, which would make nested folders:
  // "Suite/Case.Name/0" becomes "Suite_Case.Name_0".
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path dir = fs::path(VELLUX_TEST_TMP) / "scenario" / name;
  fs::remove_all(dir);
  // run_vellux forms the same name from `dir` by dropping its trailing slash.
  fs::remove_all(dir.string() + ".state");  // the program's state of an earlier run
  fs::create_directories(dir);
  return dir.string() + "/";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

nlohmann::json read_json(const std::string& path) { return nlohmann::json::parse(read_file(path)); }

// `dir` must exist and end with "/", because file names are appended to it directly.
Result run_vellux(const Launch& run, const std::string& dir) {
  write_file(dir + "script.txt", run.script);
  const std::string log_path = dir + "log.jsonl";
  // Without this, a run that ends before opening its log would return the events of an earlier run
  // in the same directory.
  fs::remove(log_path);

  // Another user runs a copy of the program where that user reaches it: the
  // build tree may lie below a home folder that only its owner may enter.
  std::optional<SharedScratch> program_folder;
  std::string binary = VELLUX_BINARY;
  if (run.user >= 0) {
    program_folder.emplace();
    binary = program_folder->path() + "vellux";
    fs::copy_file(VELLUX_BINARY, binary);
  }
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // The child leaves with _exit so that it doesn't run the test process's exit handlers or flush
    // its copied buffers. The codes tell the failed step: 126 chdir, 125 change of user, 127 exec.
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    close(out_pipe[0]);
    close(err_pipe[0]);
    setenv("VELLUX_DISPLAY", run.display.c_str(), 1);
    setenv("VELLUX_SCRIPT", (dir + "script.txt").c_str(), 1);
    setenv("VELLUX_LOG", log_path.c_str(), 1);
    if (!run.env.count("VELLUX_MEMORY")) setenv("VELLUX_MEMORY", "400000", 1);
    // The program's state (recovery files) beside the scratch directory,
    // never in the user's own.
    if (!run.env.count("XDG_STATE_HOME"))
      setenv("XDG_STATE_HOME", (dir.substr(0, dir.find_last_not_of('/') + 1) + ".state").c_str(), 1);
    // Applied last, so an entry here also replaces the display, script or log variable set above.
    for (const auto& [k, v] : run.env) setenv(k.c_str(), v.c_str(), 1);
    // Groups go first and the user last: once setuid has given up root, the other two calls would
    // be refused.
    if (run.user >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(run.user)) != 0 ||
                          setuid(static_cast<uid_t>(run.user)) != 0))
      _exit(125);
    std::vector<char*> argv;
    argv.push_back(binary.data());
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // While the parent holds a write end, its reads never see end of file and the loop would last
  // until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);

  Result result;
  // One limit for the whole run; the time left is worked out again on each pass.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  bool killed = false;
  while (open_fds > 0) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    deadline - std::chrono::steady_clock::now())
                                    .count());
    if (left <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A pipe closed with nothing left to read may report only POLLHUP; the read then returns 0
      // and retires it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe keeps its index.
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program that dies of SIGKILL by itself gives 128 + 9 = 137, which keeps it apart from the -1
  // of a timeout.
  result.exit_code = killed ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (fs::exists(log_path)) {
    std::istringstream lines(read_file(log_path));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) result.log.push_back(nlohmann::json::parse(line));
  }
  return result;
}

}  // namespace vellux::test
