// A library put before the C library (LD_PRELOAD) that kills its program
// (SIGKILL) just after it opens a file whose path holds KILL_AT_OPEN, so that
// a test can cut a save at one exact step. "w:" before the text matches only
// opens for writing.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

bool matches(const char* path, int flags) {
  const char* wanted = std::getenv("KILL_AT_OPEN");
  if (!wanted || !*wanted || !path) return false;
  if (std::strncmp(wanted, "w:", 2) == 0) {
    if ((flags & O_ACCMODE) == O_RDONLY) return false;
    wanted += 2;
  }
  return std::strstr(path, wanted) != nullptr;
}

int open_then_kill(const char* real_name, const char* path, int flags, mode_t mode) {
  auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, real_name));
  const int fd = real ? real(path, flags, mode) : -1;
  if (fd >= 0 && matches(path, flags)) raise(SIGKILL);
  return fd;
}

mode_t mode_argument(int flags, va_list arguments) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_then_kill("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return open_then_kill("open64", path, flags, mode);
}

}  // extern "C"
