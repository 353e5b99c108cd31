// The last save when the program is made to end from outside: no question,
// no window, just the text into a file beside the current one.
#include <cstdio>
#include <string>
#include <vector>

#include "files/files.hh"
#include "files/text_form.hh"
#include "platform/codepage.hh"
#include "platform/dos.hh"
#include "platform/files.hh"
#include "platform/host.hh"
#include "text/buffer.hh"
#include "text/program.hh"

namespace vellux {

namespace {

// The longest name a directory entry may have, in bytes.
constexpr size_t longest_name = 255;
// How many numbered names are tried after NAME.save.
constexpr int numbered_names = 999;

bool write_text(const std::string& path, int32_t last, platform::OutputFile& out, platform::FileError& error) {
  if (!platform::open_output(path, platform::OutputMode::replace, out, error)) return false;
  // The text in its own form, as Write would give it.
  FormWriter writer(text_form);
  bool ok = !text_form.bom || platform::write_output(out, utf8_bom.data(), utf8_bom.size(), error);
  for (int32_t i = 1; ok && i <= last; ++i) {
    writer.line(i, i < last || text_form.final_end, [&](std::string_view piece) {
      ok = ok && platform::write_output(out, piece.data(), piece.size(), error);
    });
    writer.clear();
  }
  if (!ok) {
    platform::abandon_output(out);
    return false;
  }
  return true;
}

// `name` + `ending`, the name cut where both would not fit in one directory
// entry (never inside a UTF-8 character).
std::string fitting_name(const std::string& name, const std::string& ending) {
  if (name.size() + ending.size() <= longest_name) return name + ending;
  size_t keep = longest_name - ending.size();
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + ending;
}

// The places tried in turn: the file's folder, home, the current folder,
// the program's state folder, /tmp; each once.
std::vector<std::string> save_folders(const std::string& base) {
  std::vector<std::string> dirs;
  auto add = [&](std::string dir) {
    if (dir.empty()) return;
    if (dir[0] != '/') dir = base + dir;
    if (dir.back() != '/') dir += '/';
    for (const std::string& d : dirs)
      if (d == dir) return;
    dirs.push_back(dir);
  };
  // The file's folder, the current one for a text of no file. A current
  // folder that was removed takes no file (and has no name).
  const bool current_there = platform::same_file(base, ".");
  if (file_dir.empty()) {
    if (current_there) add(base);
  } else if (file_dir[0] == '/' || current_there) {
    add(file_dir);
  }
  add(platform::home_directory());
  if (current_there) add(base);
  add(platform::state_directory());
  add("/tmp/");
  return dirs;
}

}  // namespace

void emergency_save() {
  // A save that was under way gives way: its target stays as it was.
  platform::abandon_open_output();
  // During a load the line at lines_used is the next free one, not text.
  const int32_t last = load_under_way ? lines_used - 1 : lines_used;
  if (last < 1 || (last == 1 && text_lines.view(1).empty())) return;
  const std::string name = file_name.empty() ? "vellux" : file_name;
  // An earlier rescue is never written over: NAME.save, else NAME.save.1, ...
  std::vector<std::string> names;
  for (int n = 0; n <= numbered_names; ++n)
    names.push_back(fitting_name(name, n == 0 ? ".save" : ".save." + std::to_string(n)));
  const std::string state_dir = platform::state_directory();
  // The message names each place in full: the user has to find the file.
  const std::string base = platform::current_directory();
  std::string tried;
  for (const std::string& dir : save_folders(base)) {
    platform::FileError error;
    if (dir == state_dir && !platform::make_directories(dir, error)) {
      tried += "\n  " + platform::terminal_safe(dir) + ": " + error.message;
      continue;
    }
    // The first name that nothing has; a name taken meanwhile gives way to the next.
    size_t first = 0;
    while (first + 1 < names.size() && platform::path_exists(dir + names[first])) ++first;
    std::vector<std::string> others;
    for (size_t i = first + 1; i < names.size(); ++i) others.push_back(dir + names[i]);
    platform::OutputFile out;
    std::string saved;
    if (write_text(dir + names[first], last, out, error) && platform::commit_output_new(out, others, saved, error)) {
      std::string words = "vellux: the text was saved in " + platform::terminal_safe(saved);
      if (saved.find(name + ".save", saved.rfind('/')) == std::string::npos)
        words += " (the name " + platform::terminal_safe(name) + ".save is too long for a file)";
      platform::say_at_exit(words);
      return;
    }
    tried += "\n  " + platform::terminal_safe(dir + names[first]) + ": " + error.message;
  }
  platform::say_at_exit("vellux: the text could not be saved:" + tried);
}

}  // namespace vellux
