/*
 * Turns the argument list into one action plus a file name or an error message, and prints nothing
 * itself. Arguments are taken left to right, and the first help, version or unknown option settles
 * the result at once, so "-h -z" gives help while "-z -h" is an error.
 */
#include "core/command_line.hh"

namespace vellux {

const char* const usage_line = "usage: vellux [-h | --help] [-V | --version] [--] [FILE]";

const char* const help_text =
    "usage: vellux [-h | --help] [-V | --version] [--] [FILE]\n"
    "A full-screen text editor on a 640 x 480, 16-colour screen.\n\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "  --             end of options: what follows is the file name\n\n"
    "The display: VELLUX_DISPLAY=sdl|terminal|headless (headless runs the\n"
    "script named by VELLUX_SCRIPT). VELLUX_MEMORY sets the free memory in\n"
    "bytes, VELLUX_LOG names an event log, VELLUX_PRINTER the printer.\n"
    "See vellux(1).\n";

const char* const version_text = "VELLUX 4.0\n";

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  std::vector<std::string> files;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      // The "--" is dropped, and after it even "-h" or a second "--" counts as a file name.
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      result.action = CommandLineAction::help;
      return result;
    } else if (options && (arg == "-V" || arg == "--version")) {
      result.action = CommandLineAction::version;
      return result;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      result.action = CommandLineAction::usage_error;
      result.message = "vellux: unknown option '" + arg + "'";
      return result;
    } else {
      // A lone "-" lands here too, as an option needs a second character.
      files.push_back(arg);
    }
  }
  // Counted only after the loop, so "a b -h" still gives help.
  if (files.size() > 1) {
    result.action = CommandLineAction::usage_error;
    result.message = "vellux: one file at a time (" + std::to_string(files.size()) + " names given)";
    return result;
  }
  if (!files.empty()) result.tail = files.front();
  return result;
}

}  // namespace vellux
