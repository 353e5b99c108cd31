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
pid_t start_print_command(const std::string& command, int input, int errors, int& error_number);

}  // namespace vellux::platform
