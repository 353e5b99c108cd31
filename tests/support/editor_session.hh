// A fresh editor in this process, shared by the unit tests and the fuzz
// targets: the headless host with a script of input for the editor's reads,
// the log collected in memory, the program's end turned into an exception.
#pragma once

#include <string>
#include <vector>

namespace vellux::test {

// Thrown where the program would end (the quit path, an Abort, a script that
// ran out while the editor waited for input: code 3).
struct ProgramExit {
  int code;
};

// initialise() on a fresh headless host whose script answers the editor's
// reads (see platform/hosts/headless/host.hh); the screen is in mode 12h and cleared;
// `memory` is the free-memory figure in bytes.
void fresh_editor(const std::string& script = "", long long memory = 400000);
// Gives the running editor new script input (the clock runs on); a script
// that does not parse throws std::runtime_error with the host's message.
void set_script(const std::string& script);

// The log lines since fresh_editor.
const std::vector<std::string>& log_lines();
void clear_log();

}  // namespace vellux::test
