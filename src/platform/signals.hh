// Ending from outside: every signal that would end the program (SIGHUP,
// SIGTERM, SIGQUIT, SIGUSR1, ...; not the faults) only sets a flag; the
// platform notices it at the next read or present, in normal context, runs the
// editor's handler (which saves the text) and ends the program.
#pragma once

namespace vellux::platform {

void install_termination_signals();
// The editor's last words: called once, before the program ends.
void set_termination_handler(void (*handler)());
// The signal that asked the program to end, or 0.
int termination_signal();
// Called by the reads and by present_if_due: ends the program when asked to.
void check_termination();
// A host that lost its terminal asks for the end the same way.
void request_termination(int signal_number);

}  // namespace vellux::platform
