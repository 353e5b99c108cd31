#include "platform/signals.hh"

#include <csignal>

#include "platform/host.hh"

namespace vellux::platform {

namespace {

volatile std::sig_atomic_t pending_signal = 0;
void (*termination_handler)() = nullptr;
bool ending = false;

// Every signal whose default is to end the process, but those a program
// raises on itself by a fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS): after one of those nothing more can be trusted.
constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,  SIGALRM,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSTKFLT, SIGPWR};

extern "C" void on_termination(int sig) { pending_signal = sig; }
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

void check_termination() {
  if (!pending_signal || ending) return;
  ending = true;
  if (termination_handler) termination_handler();
  exit_program(128 + pending_signal);
}

}  // namespace vellux::platform
