#include "platform/printers/print_command.hh"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/printer.hh"
#include "platform/signals.hh"

extern char** environ;

namespace vellux::platform {

pid_t start_print_command(const std::string& command, int input, int errors, int& error_number) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errors >= 0)
    posix_spawn_file_actions_adddup2(&actions, errors, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
  // The command gets none of the editor's own files (the log, the terminal).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipe_signal;
  sigemptyset(&none);
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char shell[] = "/bin/sh", sh[] = "sh", dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  error_number = posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error_number == 0 ? pid : -1;
}

namespace {

// How often the keyboard is looked at while the command keeps the job waiting.
constexpr int wait_step_ms = 50;

// Waits up to one step for `fd` to be ready for `events`, or for an ending
// signal; true when the user lets the job go on (Esc and Abort stop it).
bool wait_step(int fd, short events) {
  check_termination();
  if (!printer_keep_waiting()) return false;
  pollfd p[2] = {{fd, events, 0}, {termination_fd(), POLLIN, 0}};
  ::poll(p, p[1].fd >= 0 ? 2 : 1, wait_step_ms);
  check_termination();
  return true;
}

}  // namespace

bool wait_print_command(pid_t pid, int& status) {
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  bool going_on = true;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (r == 0 && !wait_step(pidfd, POLLIN)) {
      end_print_command(pid, status);
      going_on = false;
      break;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  return going_on;
}

bool wait_print_input(int fd) { return wait_step(fd, POLLOUT); }

void end_print_command(pid_t pid, int& status) {
  ::kill(-pid, SIGTERM);
  ::kill(-pid, SIGCONT);
  for (int i = 0; i < 50; ++i) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    ::poll(nullptr, 0, 10);
  }
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace vellux::platform
