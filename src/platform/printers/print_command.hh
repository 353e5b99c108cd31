// A print command of the user's own setting (VELLUX_PRINTER "|COMMAND" or
// "pdf|COMMAND"), started for one job.
#pragma once

#include <sys/types.h>

#include <string>

namespace vellux::platform {

// Starts /bin/sh -c COMMAND, the command as it stands, with `input` as its
// standard input, its standard output on /dev/null (it would land on the
// editor's screen), its standard error on `errors` (or /dev/null when -1),
// none of the program's other files and no signal held back, SIGPIPE at its
// default. The process id, or -1 with the errno in `error_number`.
// The command leads a process group of its own, so that ending it ends what
// it started.
pid_t start_print_command(const std::string& command, int input, int errors, int& error_number);

// Waits for the command's end while the editor goes on reading keys through
// the printer's wait (printer.hh) and an ending signal is acted on at once.
// False when the user stopped the job meanwhile: the command was ended.
bool wait_print_command(pid_t pid, int& status);
// Waits until `fd` (the command's input) takes bytes, the same way; false
// when the user stopped the job (the command is not ended here).
bool wait_print_input(int fd);
// Ends the command and all it started (TERM, then KILL), and reaps it.
void end_print_command(pid_t pid, int& status);

}  // namespace vellux::platform
