// The last save when the program is made to end from outside: no question,
// no window, just the text into a file beside the current one.
#include <cstdio>
#include <string>
#include <vector>

#include "files/files.hh"
#include "platform/dos.hh"
#include "platform/files.hh"
#include "text/buffer.hh"
#include "text/program.hh"

namespace vellux {

namespace {

bool write_text(const std::string& path, int32_t last, platform::FileError& error) {
  platform::OutputFile out;
  if (!platform::open_output(path, platform::OutputMode::replace, out, error)) return false;
  for (int32_t i = 1; i <= last; ++i) {
    const std::string_view line = text_lines.view(i);
    if (!platform::write_output(out, line.data(), line.size(), error) ||
        !platform::write_output(out, crlf.data(), crlf.size(), error)) {
      platform::abandon_output(out);
      return false;
    }
  }
  return platform::commit_output(out, "", error);
}

}  // namespace

void emergency_save() {
  // A save that was under way gives way: its target stays as it was.
  platform::abandon_open_output();
  // During a load the line at lines_used is the next free one, not text.
  const int32_t last = load_under_way ? lines_used - 1 : lines_used;
  if (last < 1 || (last == 1 && text_lines.view(1).empty())) return;
  const std::string name = file_name.empty() ? "vellux.save" : file_name + ".save";
  std::vector<std::string> dirs = {file_dir};
  const std::string home = platform::home_directory();
  if (!home.empty() && home != file_dir) dirs.push_back(home);
  // The message names each place in full: the user has to find the file.
  const std::string base = platform::current_directory();
  std::string tried;
  for (const std::string& dir : dirs) {
    const std::string path = dir + name;
    const std::string shown = path[0] == '/' ? path : base + path;
    platform::FileError error;
    if (write_text(path, last, error)) {
      std::fprintf(stderr, "vellux: the text was saved in %s\n", shown.c_str());
      return;
    }
    tried += "\n  " + shown + ": " + error.message;
  }
  std::fprintf(stderr, "vellux: the text could not be saved:%s\n", tried.c_str());
}

}  // namespace vellux
