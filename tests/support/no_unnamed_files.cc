// A library put before the C library (LD_PRELOAD) that makes every open
// with O_TMPFILE fail as on a file system without unnamed files (FUSE, NFS,
// no /proc), so that the tests see the program's named temporary files.
#include <cerrno>

#include "interposed_open.hh"

namespace {

int interposed_open(const char* real_name, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return real_open(real_name, path, flags, mode);
}

}  // namespace
