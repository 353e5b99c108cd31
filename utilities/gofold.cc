// Directory [Change]: a new current directory for the editor. The editor
// names a file in VELLUX_DIRECTORY_FILE; the new directory's full path is
// written there, and the editor moves to it when this program has ended.
#include <fcntl.h>

#include <cstdlib>

#include "common.hh"

namespace {

std::string current() {
  std::string dir(4096, '\0');
  while (!::getcwd(dir.data(), dir.size())) {
    if (errno != ERANGE) return ".";
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

bool hand_back(const char* file, const std::string& dir) {
  const int fd = ::open(file, O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::write(fd, dir.data(), dir.size()) == static_cast<ssize_t>(dir.size());
  ok = ::close(fd) == 0 && ok;
  return ok;
}

}  // namespace

int main() {
  using namespace utility;
  say_line("Directory [Change]");
  say_line("The current directory is " + current());
  std::string name;
  if (!ask_name("Change to which directory: ", name)) return finish(1);
  if (::chdir(name.c_str()) != 0) {
    say_line(name + ": " + system_message(errno));
    return finish(1);
  }
  const std::string now = current();
  const char* file = std::getenv("VELLUX_DIRECTORY_FILE");
  if (!file || !*file) {
    say_line("No editor to hand the directory to: nothing changed.");
    return finish(1);
  }
  if (!hand_back(file, now)) {
    say_line(std::string(file) + ": " + system_message(errno));
    return finish(1);
  }
  say_line("The current directory is now " + now);
  return finish(0);
}
