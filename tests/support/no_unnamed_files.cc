// A library put before the C library (LD_PRELOAD) that makes every open
// with O_TMPFILE fail as on a file system without unnamed files (FUSE, NFS,
// no /proc), so that the tests see the program's named temporary files.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

int refuse_or_open(const char* real_name, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, real_name));
  return real ? real(path, flags, mode) : -1;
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
  return refuse_or_open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return refuse_or_open("open64", path, flags, mode);
}

}  // extern "C"
