// ReName File: a file or directory under a new name; an existing name is
// never replaced.
#include <fcntl.h>
#include <stdio.h>

#include "common.hh"

namespace {

// Renames without replacing: false with errno set (EEXIST when the new
// name is taken).
bool rename_keeping(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

int main() {
  using namespace utility;
  say_line("ReName File");
  std::string from, to;
  if (!ask_name("Rename which file or folder: ", from) || !ask_name("New name: ", to)) return finish(1);
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) {
    say_line(from + ": " + system_message(errno));
    return finish(1);
  }
  if (!rename_keeping(from, to)) {
    say_line(errno == EEXIST ? to + ": already exists; nothing renamed" : from + ": " + system_message(errno));
    return finish(1);
  }
  say_line("Renamed " + from + " to " + to);
  return finish(0);
}
