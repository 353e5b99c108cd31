#include "platform/process.hh"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/codepage.hh"
#include "platform/files.hh"
#include "platform/host.hh"
#include "platform/log.hh"
#include "platform/signals.hh"

extern char** environ;

namespace vellux::platform {

#ifndef VELLUX_INSTALLED_UTILITIES
#define VELLUX_INSTALLED_UTILITIES "../lib/vellux/utilities/"
#endif

std::string shipped_utility_dir() {
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  // When the link cannot be read, the current directory stands in for the program's own.
  std::string dir = "./";
  if (n > 0) {
    self.resize(static_cast<size_t>(n));
    // A program at /usr/bin/vellux gives "/usr/bin/", from which the default installed path leads
    // to /usr/lib/vellux/utilities/.
    dir = self.substr(0, self.rfind('/') + 1);
  }
  const std::string built = dir + "utilities/";
  const std::string installed = normalise_path(dir + VELLUX_INSTALLED_UTILITIES, "/");
  // The directory beside the program wins when it exists, and is also the answer when neither
  // does.
  if (!is_directory(built) && is_directory(installed)) return installed;
  return built;
}

std::string command_interpreter() {
  // COMSPEC goes before SHELL, and a variable set to nothing counts as unset.
  for (const char* name : {"COMSPEC", "SHELL"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "/bin/sh";
}

namespace {

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The new directory a utility wrote into the hand-back file, or "".
std::string handed_back(int fd) {
  std::string dir;
  char buffer[4096];
  // Reading by offset starts at the first byte wherever the file position stands.
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    dir.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  return dir;
}

ChildOutcome child_outcome;  // the last child's

void note_end(int status) {
  if (WIFSIGNALED(status)) child_outcome.signal = WTERMSIG(status);
  set_running_child(0);
}

// Waits for the child to end (with WUNTRACED, to stop too) or for an ending
// signal. The child's pid, 0 when the signal came first (the child runs on),
// -1 when there is no such child.
pid_t wait_for_child(pid_t pid, int& status, int options) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pid_t r;
  for (;;) {
    r = ::waitpid(pid, &status, options | WNOHANG);
    if (r < 0 && errno == EINTR) continue;
    if (r != 0) break;
    const int wake = termination_fd();
    if (wake >= 0 && termination_signal()) break;
    pollfd p[2] = {{pidfd, POLLIN, 0}, {wake, POLLIN, 0}};
    // A stop does not show on the pidfd: it is looked for now and then.
    ::poll(p, 2, pidfd >= 0 && !(options & WUNTRACED) ? -1 : 100);
  }
  if (pidfd >= 0) ::close(pidfd);
  return r;
}

}  // namespace

std::string run_program(const std::string& path, const std::string& tail) {
  log_event("exec", {{"path", path}, {"tail", tail}});
  ChildProgram program;
  program.kind = ChildKind::utility;
  program.path = path;
  program.argv.push_back(base_name(path));
  std::istringstream words(tail);
  for (std::string w; words >> w;) program.argv.push_back(w);
  // The directory comes back in a file of no name, which nothing has to
  // clean up whatever happens: the child reaches it through /proc.
  const int back = ::memfd_create("vellux-directory", 0);
  if (back >= 0) {
    program.keep_fd = back;
    program.env.push_back("VELLUX_DIRECTORY_FILE=/proc/self/fd/" + std::to_string(back));
  }
  child_outcome = ChildOutcome{};
  host().run_child(program);
  const std::string failure = child_failure();
  if (back < 0) return failure;
  const std::string dir = handed_back(back);
  ::close(back);
  if (!dir.empty() && ::chdir(dir.c_str()) != 0)
    log_event("chdir", {{"path", dir}, {"error", std::strerror(errno)}});
  return failure;
}

std::string run_command_interpreter() {
  ChildProgram program;
  program.kind = ChildKind::shell;
  program.path = command_interpreter();
  // "-i": interactive, at its prompt until the user leaves it.
  program.argv = {base_name(program.path), "-i"};
  log_event("exec", {{"path", program.path}, {"tail", "-i"}});
  child_outcome = ChildOutcome{};
  host().run_child(program);
  return child_failure();
}

ChildLaunch::ChildLaunch(const ChildProgram& program, const char* term)
    : program_(program), shown_path_(terminal_safe(program.path)) {
  if (::pipe2(failure_, O_CLOEXEC) != 0) failure_[0] = failure_[1] = -1;
  for (const std::string& a : program_.argv) argv_.push_back(const_cast<char*>(a.c_str()));
  if (argv_.empty()) argv_.push_back(const_cast<char*>(program_.path.c_str()));
  argv_.push_back(nullptr);
  std::vector<std::string> added = program_.env;
  if (term) added.push_back(std::string("TERM=") + term);
  // The environment of the editor, with the added names replacing their
  // old values.
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    const size_t len = eq ? static_cast<size_t>(eq - *e) + 1 : std::strlen(*e);
    bool replaced = false;
    for (const std::string& a : added)
      if (a.compare(0, len, *e, len) == 0) replaced = true;
    if (!replaced) env_strings_.push_back(*e);
  }
  for (const std::string& a : added) env_strings_.push_back(a);
  for (const std::string& s : env_strings_) envp_.push_back(const_cast<char*>(s.c_str()));
  envp_.push_back(nullptr);
}

void ChildLaunch::exec() const {
  // Only calls that are safe after fork from here on.
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dflt, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Kept: the descriptor the program is given, and the one for its failure.
  int keep[2] = {program_.keep_fd, failure_[1]};
  if (keep[0] > keep[1]) std::swap(keep[0], keep[1]);
  unsigned from = 3;
  for (int k : keep) {
    if (k < static_cast<int>(from)) continue;
    if (static_cast<unsigned>(k) > from) ::close_range(from, static_cast<unsigned>(k - 1), 0);
    from = static_cast<unsigned>(k) + 1;
  }
  ::close_range(from, ~0u, 0);
  ::execve(program_.path.c_str(), argv_.data(), envp_.data());
  const int error = errno;
  const char* what = std::strerror(error);
  // The editor learns why through the pipe that the exec would have closed.
  ssize_t ignored = ::write(failure_[1], &error, sizeof error);
  ignored = ::write(2, shown_path_.data(), shown_path_.size());
  ignored = ::write(2, ": ", 2);
  ignored = ::write(2, what, std::strlen(what));
  ignored = ::write(2, "\r\n", 2);
  (void)ignored;
  ::_exit(127);
}

std::string child_failure() {
  if (child_outcome.exec_error) return std::strerror(child_outcome.exec_error);
  if (child_outcome.signal && !child_outcome.ended_by_editor) return strsignal(child_outcome.signal);
  return "";
}

ChildLaunch::~ChildLaunch() {
  for (int fd : failure_)
    if (fd >= 0) ::close(fd);
}

void ChildLaunch::started(int pid) {
  const int fork_error = errno;
  if (failure_[1] >= 0) ::close(failure_[1]);
  failure_[1] = -1;
  child_outcome = ChildOutcome{};
  if (pid < 0) {
    child_outcome.exec_error = fork_error;
    return;
  }
  set_running_child(pid);
  // Nothing comes when the exec succeeded: the pipe closed with it.
  int error = 0;
  ssize_t n;
  while ((n = ::read(failure_[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(sizeof error)) child_outcome.exec_error = error;
}

namespace {

// Gives the terminal's foreground to a process group, without the stop
// that the call brings to a group in the background.
void set_foreground(int tty_fd, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(tty_fd, group);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void run_in_foreground(const ChildProgram& program, int tty_fd) {
  const bool job_control = ::tcgetpgrp(tty_fd) == ::getpgrp();
  ChildLaunch launch(program, nullptr);
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  if (!job_control) {
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
  }
  auto give_back = [&] {
    if (job_control) set_foreground(tty_fd, ::getpgrp());
    if (!job_control) {
      ::sigaction(SIGINT, &old_int, nullptr);
      ::sigaction(SIGQUIT, &old_quit, nullptr);
    }
  };
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[1]);
    if (job_control) ::setpgid(0, 0);
    // On until the terminal is ours.
    char c;
    while (::read(ready[0], &c, 1) < 0 && errno == EINTR) {
    }
    launch.exec();
  }
  ::close(ready[0]);
  if (pid > 0 && job_control) {
    ::setpgid(pid, pid);
    set_foreground(tty_fd, pid);
  }
  ::close(ready[1]);
  launch.started(pid);
  if (pid > 0) {
    int status;
    for (;;) {
      const pid_t r = wait_for_child(pid, status, WUNTRACED);
      if (r == pid && !WIFSTOPPED(status)) note_end(status);
      if (r == 0) {
        // An ending signal: the terminal comes back to the editor, which
        // saves the text, passes the signal on and ends.
        give_back();
        check_termination();
        continue;
      }
      if (r < 0 || !WIFSTOPPED(status)) break;
      // Ctrl+Z in the child: there is no shell here to take it back later,
      // so it goes on at once.
      if (job_control) set_foreground(tty_fd, pid);
      ::kill(-pid, SIGCONT);
      ::kill(pid, SIGCONT);
    }
  }
  give_back();
}

bool start_on_pty(const ChildProgram& program, int rows, int columns, int& pid, int& master, std::string& error) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char slave_name[128];
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, slave_name, sizeof slave_name) != 0) {
    error = std::string("pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) ::close(master);
    master = -1;
    return false;
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master, TIOCSWINSZ, &size);
  ChildLaunch launch(program, program.kind == ChildKind::shell ? "xterm-256color" : "dumb");
  pid = ::fork();
  if (pid != 0) launch.started(pid);
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    ::close(master);
    master = -1;
    return false;
  }
  if (pid == 0) {
    ::setsid();
    const int slave = ::open(slave_name, O_RDWR);
    if (slave < 0) ::_exit(127);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    launch.exec();
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return true;
}

bool child_ended(int pid) {
  int status;
  pid_t r;
  while ((r = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (r == pid) note_end(status);
  return r != 0;  // ended, or no such child any more
}

void wait_child(int pid) {
  int status;
  pid_t r;
  while ((r = wait_for_child(pid, status, 0)) == 0) check_termination();
  if (r == pid) note_end(status);
}

void end_child(int pid) {
  if (child_ended(pid)) return;
  child_outcome.ended_by_editor = true;
  ::kill(pid, SIGHUP);
  ::kill(pid, SIGCONT);
  for (int i = 0; i < 50; ++i) {
    if (child_ended(pid)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  wait_child(pid);
}

int pty_unread_input(int master) {
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) return 0;
  // The count is asked of the slave side, where typed input waits for the program. O_NOCTTY keeps
  // this brief opening from changing the editor's controlling terminal.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave < 0) return 0;
  int unread = 0;
  if (::ioctl(slave, FIONREAD, &unread) != 0) unread = 0;
  ::close(slave);
  return unread;
}

InputWait pty_program_waits_for_input(int master) {
#if defined(__linux__) && defined(__x86_64__)
  // A group's number is the process number of its leader, so the leader's entry under /proc is the
  // one examined.
  const pid_t group = ::tcgetpgrp(master);
  if (group <= 0) return InputWait::no;
  const std::string proc = "/proc/" + std::to_string(group);
  std::ifstream in(proc + "/syscall");
  std::string first;
  // A group whose leader has just ended, before the shell takes the
  // terminal back, does not wait: what is typed now could be lost.
  if (!(in >> first) || first == "running") return InputWait::no;
  char* end = nullptr;
  // The line holds the call number in decimal and then its arguments in hexadecimal. A process
  // blocked outside a system call shows -1, which ends in the default case below.
  const long call = std::strtol(first.c_str(), &end, 10);
  if (*end) return InputWait::no;
  unsigned long long args[6] = {};
  for (auto& a : args) {
    std::string word;
    if (!(in >> word)) break;
    a = std::strtoull(word.c_str(), nullptr, 16);
  }
  if (call == 0) {
    // A read of the terminal, not of a file (a shell reading its start-up files).
    char target[64] = {};
    // One byte fewer is read than the array holds, so the zero at its end stays as terminator.
    if (::readlink((proc + "/fd/" + std::to_string(args[0])).c_str(), target, sizeof target - 1) < 0)
      return InputWait::no;
    const bool terminal = std::strncmp(target, "/dev/pts/", 9) == 0 || std::strncmp(target, "/dev/tty", 8) == 0;
    return terminal ? InputWait::forever : InputWait::no;
  }
  // The waits and where their time limit is: an argument that is 0 (no
  // limit given) or, for the millisecond counts, -1.
  auto limit = [](unsigned long long pointer) { return pointer ? InputWait::for_a_time : InputWait::forever; };
  // The argument is a 32-bit int in a wider register: 0xffffffff becomes -1 and means no limit,
  // while 0x64 is a wait of 100 ms.
  auto limit_ms = [](unsigned long long ms) {
    return static_cast<int>(ms) < 0 ? InputWait::forever : InputWait::for_a_time;
  };
  switch (call) {
    case 7: return limit_ms(args[2]);                 // poll
    case 23: case 270: return limit(args[4]);        // select, pselect6
    case 271: return limit(args[2]);                 // ppoll
    case 232: case 281: return limit_ms(args[3]);    // epoll_wait, epoll_pwait
    case 441: return limit(args[3]);                 // epoll_pwait2
    default: return InputWait::no;
  }
#else
  (void)master;
  // Elsewhere the call is not looked up, and the answer is the middle one for any program.
  return InputWait::for_a_time;
#endif
}

}  // namespace vellux::platform
