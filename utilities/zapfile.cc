// Kill File(s): the files a name or a pattern with * and ? stands for, shown
// in a list and deleted after one confirmation. A folder is never deleted.
#include "common.hh"

int main() {
  using namespace utility;
  say_line("Kill File(s)");
  std::vector<std::string> names;
  if (!ask_names("Delete which file(s) (a name, or a pattern with * and ?): ", names)) return finish(1);
  std::vector<std::string> files;
  say_line("To delete:");
  for (const std::string& n : names) {
    struct stat st;
    // A link to a folder is a file of its own; only a folder itself is kept.
    if (::lstat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      say_line("  " + n + "  (a folder: left alone)");
    } else {
      say_line("  " + n);
      files.push_back(n);
    }
  }
  if (files.empty()) {
    say_line("No file to delete.");
    return finish(1);
  }
  const std::string count = std::to_string(files.size()) + (files.size() == 1 ? " file" : " files");
  if (!ask_yes("Delete " + count + " (Y/N)? ")) {
    say_line("Nothing deleted.");
    return finish(1);
  }
  size_t deleted = 0;
  for (const std::string& f : files) {
    if (::unlink(f.c_str()) == 0) {
      say_line("Deleted " + f);
      ++deleted;
    } else {
      say_line(f + ": " + system_message(errno));
    }
  }
  say_line(std::to_string(deleted) + (deleted == 1 ? " file" : " files") + " deleted.");
  return finish(deleted == files.size() ? 0 : 1);
}
