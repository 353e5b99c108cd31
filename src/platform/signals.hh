// Ending from outside: every signal that would end the program (SIGHUP,
// SIGTERM, SIGQUIT, SIGUSR1, ...; the fault signals too when another process
// sent them) only sets a flag; the platform notices it at the next read or
// present, or in any wait of the main thread, in normal context, runs the
// editor's handler (which saves the text) and ends the program.
#pragma once

namespace vellux::platform {

void install_termination_signals();
// The editor's last words: called once, before the program ends.
void set_termination_handler(void (*handler)());
// The signal that asked the program to end, or 0.
int termination_signal();
// Called by the reads, by present_if_due and by the waits: ends the program
// when asked to (at once, unless it is ending already).
void check_termination();
// Readable from the moment an ending signal comes, for the waits to poll
// beside what they wait for; -1 once the program is ending (or before the
// signals are installed).
int termination_fd();
// The child that runs now (0 for none): an ending signal is passed on to its
// process group (to it alone when it shares the editor's) once the text is
// saved, before the program ends.
void set_running_child(int pid);
// A host that lost its terminal asks for the end the same way.
void request_termination(int signal_number);

// The socket a host's calls may be stuck on (the display server's), or -1.
// A program asked to end by a signal that has not ended two seconds later,
// or that is sent a second one, shuts it down: the stuck call fails, and the
// host ends the program through end_at_once.
void set_stuck_connection(int fd);
// For a host whose display is gone, called from inside a library that must
// not be returned to: the text is saved as for a signal (unless the program
// is already ending) and the program ends at once, the host left alone. The
// code is 128 + the signal that asked first, or `signal_number`.
[[noreturn]] void end_at_once(int signal_number);

}  // namespace vellux::platform
