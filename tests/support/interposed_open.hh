// open and open64 for a library put before the C library (LD_PRELOAD): each
// hands its call to interposed_open(), which the library defines, with the
// name of the C library's function; real_open() makes the call that was asked.
// Included by one file of each such library.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>

namespace {

int interposed_open(const char* real_name, const char* path, int flags, mode_t mode);

int real_open(const char* real_name, const char* path, int flags, mode_t mode) {
  using OpenFunction = int (*)(const char*, int, ...);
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
  return interposed_open("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = mode_argument(flags, arguments);
  va_end(arguments);
  return interposed_open("open64", path, flags, mode);
}

}  // extern "C"
