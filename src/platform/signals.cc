#include "platform/signals.hh"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/host.hh"

namespace vellux::platform {

namespace {

// Set by the handlers, which may run on any of the program's threads.
std::atomic<int> pending_signal = 0;
std::atomic<int> stuck_connection = -1;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers need a lock-free flag");
void (*termination_handler)() = nullptr;
bool ending = false;
// How long a program asked to end may take before its display is let go.
constexpr unsigned grace_seconds = 2;

// Every signal whose default is to end the process, but those a program
// raises on itself by a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS): after one of those nothing more can be trusted.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};

// The first signal is taken up by the next read. If the program is still
// there when the alarm comes (or another signal), its main thread is stuck,
// most likely on a display server that answers no more: its connection is
// shut down, and the stuck call fails and ends the program.
extern "C" void on_termination(int sig) {
  const int saved_errno = errno;
  int none = 0;
  if (pending_signal.compare_exchange_strong(none, sig)) {
    alarm(grace_seconds);
  } else if (const int fd = stuck_connection.load(); fd >= 0) {
    shutdown(fd, SHUT_RDWR);
  }
  errno = saved_errno;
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

}  // namespace

void install_termination_signals() {
  for (int sig : ending_signals) install(sig, on_termination);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, on_termination);
  // A handler, not SIG_IGN: the programs the editor starts get the default back.
  install(SIGPIPE, on_broken_pipe);
}

void set_termination_handler(void (*handler)()) { termination_handler = handler; }
int termination_signal() { return pending_signal; }
void request_termination(int signal_number) { pending_signal = signal_number; }
void set_stuck_connection(int fd) { stuck_connection = fd; }

void check_termination() {
  if (!pending_signal || ending) return;
  ending = true;
  if (termination_handler) termination_handler();
  exit_program(128 + pending_signal);
}

void end_at_once(int signal_number) {
  int first = 0;
  if (!pending_signal.compare_exchange_strong(first, signal_number)) signal_number = first;
  // A save or an exit already under way is not begun again.
  if (!ending && !exit_under_way()) {
    ending = true;
    if (termination_handler) termination_handler();
  }
  exit_program_at_once(128 + signal_number);
}

}  // namespace vellux::platform
