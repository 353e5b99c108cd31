#include "platform/signals.hh"

#include <csignal>

#include "platform/host.hh"

namespace vellux::platform {

namespace {

volatile std::sig_atomic_t pending_signal = 0;
void (*termination_handler)() = nullptr;
bool ending = false;

extern "C" void on_termination(int sig) { pending_signal = sig; }

}  // namespace

void install_termination_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_termination;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGHUP, SIGTERM, SIGINT}) sigaction(sig, &sa, nullptr);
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
