#include "platform/signals.hh"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/host.hh"

namespace vellux::platform {

namespace {

// Set by the handlers, which may run on any of the program's threads.
std::atomic<int> pending_signal = 0;
std::atomic<int> stuck_connection = -1;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers need a lock-free flag");
void (*termination_handler)() = nullptr;
bool ending = false;
int wake_pipe[2] = {-1, -1};  // written by the handlers: the waits wake up
int running_child = 0;
// How long a program asked to end may take before its display is let go.
constexpr unsigned grace_seconds = 2;

// Every signal whose default is to end the process, but those a program
// raises on itself by a fault.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};
// The faults: raised by the program itself, nothing more can be trusted and
// they take their old way (the terminal host's restore, then the default);
// sent by another process (kill -SEGV), they ask the program to end.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
struct sigaction previous_fault[std::size(fault_signals)];

// The first signal is taken up by the next read. If the program is still
// there when the alarm comes (or another signal), its main thread is stuck,
// most likely on a display server that answers no more: its connection is
// shut down, and the stuck call fails and ends the program.
extern "C" void on_termination(int sig) {
  const int saved_errno = errno;
  int none = 0;
  if (pending_signal.compare_exchange_strong(none, sig)) {
    alarm(grace_seconds);
    if (wake_pipe[1] >= 0) {
      const ssize_t ignored = write(wake_pipe[1], "", 1);
      (void)ignored;
    }
  } else if (const int fd = stuck_connection.load(); fd >= 0) {
    shutdown(fd, SHUT_RDWR);
  }
  errno = saved_errno;
}
extern "C" void on_fault(int sig, siginfo_t* info, void*) {
  const bool sent = (info->si_code == SI_USER || info->si_code == SI_QUEUE) && info->si_pid != getpid();
  if (sent) {
    on_termination(sig);
    return;
  }
  for (size_t i = 0; i < std::size(fault_signals); ++i)
    if (fault_signals[i] == sig) sigaction(sig, &previous_fault[i], nullptr);
  // Raised again, it comes as soon as the handler returns (before a faulting
  // instruction would run again), to the old handler or the default.
  raise(sig);
}

// A write to a pipe nobody reads fails with EPIPE and is reported as such.
extern "C" void on_broken_pipe(int) {}

// Only a signal left at its default is taken: one ignored by whoever
// started the program (nohup) stays ignored, one a library handles stays its.
void install(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler != SIG_DFL && old.sa_handler != handler) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// The text is saved: the child that runs is told as the editor was (a shell
// that ignores the signal still has its terminal taken away when the editor ends).
void pass_to_child(int sig) {
  if (running_child <= 0) return;
  const pid_t group = getpgid(running_child);
  if (group > 0 && group != getpgrp()) {
    kill(-group, sig);
    kill(-group, SIGCONT);
  } else {
    kill(running_child, sig);
    kill(running_child, SIGCONT);
  }
}

}  // namespace

void install_termination_signals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  for (int sig : ending_signals) install(sig, on_termination);
  // The faults go to the handler that was there before (the terminal
  // host's), unless they are ignored.
  for (size_t i = 0; i < std::size(fault_signals); ++i) {
    struct sigaction old {};
    if (sigaction(fault_signals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction == on_fault) continue;
    struct sigaction sa {};
    sa.sa_sigaction = on_fault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(fault_signals[i], &sa, &previous_fault[i]);
  }
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_termination);
  // A handler, not SIG_IGN: the programs the editor starts get the default back.
  install(SIGPIPE, on_broken_pipe);
}

void set_termination_handler(void (*handler)()) { termination_handler = handler; }
int termination_signal() { return pending_signal; }
void request_termination(int signal_number) {
  int none = 0;
  if (pending_signal.compare_exchange_strong(none, signal_number) && wake_pipe[1] >= 0) {
    const ssize_t ignored = write(wake_pipe[1], "", 1);
    (void)ignored;
  }
}
int termination_fd() { return ending ? -1 : wake_pipe[0]; }
void set_running_child(int pid) { running_child = pid; }
void set_stuck_connection(int fd) { stuck_connection = fd; }

void check_termination() {
  if (!pending_signal || ending) return;
  ending = true;
  if (termination_handler) termination_handler();
  pass_to_child(pending_signal);
  exit_program(128 + pending_signal);
}

void end_at_once(int signal_number) {
  int first = 0;
  if (!pending_signal.compare_exchange_strong(first, signal_number)) signal_number = first;
  // A save or an exit already under way is not begun again.
  if (!ending && !exit_under_way()) {
    ending = true;
    if (termination_handler) termination_handler();
    pass_to_child(pending_signal);
  }
  exit_program_at_once(128 + signal_number);
}

}  // namespace vellux::platform
