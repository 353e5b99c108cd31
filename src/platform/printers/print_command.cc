/*
 * Starts a shell command through posix_spawn with its standard streams redirected and returns
 * without waiting. The caller keeps its own descriptors and has to reap the process.
 */
#include "platform/printers/print_command.hh"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace vellux::platform {

pid_t start_print_command(const std::string& command, int input, int errors, int& error_number) {
  // The child carries these actions out in the order they are added, so the streams are duplicated
  // before the originals are closed.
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
  // Without this the command would inherit the calling thread's blocked signals.
  posix_spawnattr_setsigmask(&attributes, &none);
  // An ignored signal stays ignored across exec, so SIGPIPE is reset explicitly.
  posix_spawnattr_setsigdefault(&attributes, &pipe_signal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char shell[] = "/bin/sh", sh[] = "sh", dash_c[] = "-c";
  std::string text = command;
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t pid = -1;
  // The error is the return value, not errno.
  error_number = posix_spawn(&pid, shell, &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error_number == 0 ? pid : -1;
}

}  // namespace vellux::platform
