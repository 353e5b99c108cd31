// The program's arguments: the options answered before anything starts, and
// the one file name that becomes the command tail.
#pragma once

#include <string>
#include <vector>

namespace vellux {

enum class CommandLineAction { run, help, version, usage_error };

struct CommandLine {
  CommandLineAction action = CommandLineAction::run;
  std::string tail;     // the file name, or empty: what the editor reads as its command tail
  std::string message;  // for usage_error: what was wrong, one line
};

CommandLine parse_command_line(const std::vector<std::string>& args);

// What --help prints, and the one usage line of an error.
extern const char* const usage_line;
extern const char* const help_text;
extern const char* const version_text;

}  // namespace vellux
