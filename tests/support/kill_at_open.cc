// A library put before the C library (LD_PRELOAD) that kills its program
// (SIGKILL) just after it opens a file whose path holds KILL_AT_OPEN, so that
// a test can cut a save at one exact step. "w:" before the text matches only
// opens for writing.
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "interposed_open.hh"

namespace {

bool matches(const char* path, int flags) {
  const char* wanted = std::getenv("KILL_AT_OPEN");
  if (!wanted || !*wanted || !path) return false;
  if (std::strncmp(wanted, "w:", 2) == 0) {
    if ((flags & O_ACCMODE) == O_RDONLY) return false;
    wanted += 2;
  }
  return std::strstr(path, wanted) != nullptr;
}

int interposed_open(const char* real_name, const char* path, int flags, mode_t mode) {
  const int fd = real_open(real_name, path, flags, mode);
  if (fd >= 0 && matches(path, flags)) raise(SIGKILL);
  return fd;
}

}  // namespace
