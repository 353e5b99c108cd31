// Writing files so that no text is lost and nothing is left behind: the
// bytes go to a file without a name in the target's directory, which takes
// the target's place only once complete. An append writes the old bytes and
// the new ones the same way.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "platform/files.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

constexpr size_t flush_size = 64 * 1024;
// After this many bytes handed over, the disk is set to write them out while
// more come, so that the flush at the end has less to wait for.
constexpr size_t writeback_size = 4 * 1024 * 1024;
constexpr std::string_view temporary_mark = ".vellux-";  // .NAME.vellux-XXXXXX
constexpr std::string_view short_temporary_mark = ".vx-";  // .vx-XXXXXX, for a long NAME
constexpr size_t temporary_suffix = 6;

OutputFile* open_file = nullptr;  // the file being written, for an end from outside

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A link is written through: its destination is the file that changes.
std::string resolve_target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) return resolved;
  return path;
}

mode_t creation_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, const char* bytes, size_t n, int& system_error) {
  while (n > 0) {
    ssize_t w = ::write(fd, bytes, n);
    if (w < 0) {
      if (errno == EINTR) {
        check_termination();  // a slow file system holds no ending signal up
        continue;
      }
      system_error = errno;
      return false;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Starts the write-out of what was handed over once there is enough of it;
// the flush at the end still waits for all of it. A file system that cannot
// do this only flushes at the end.
void count_handed_over(OutputFile& file, size_t n) {
  file.unflushed += n;
  if (file.unflushed < writeback_size) return;
  file.unflushed = 0;
  sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool flush_buffer(OutputFile& file, FileError& error) {
  int system_error = 0;
  if (!write_all(file.fd, file.buffer.data(), file.buffer.size(), system_error)) {
    error = file_error(system_error, file.target);
    return false;
  }
  count_handed_over(file, file.buffer.size());
  file.buffer.clear();
  return true;
}

void sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// The name of a temporary file for `target`: its directory, a dot, its
// name and six characters as mkostemp makes them; where that would be longer
// than a name may be, the short ".vx-" and the six characters.
std::string temporary_name(const std::string& target, bool template_only) {
  std::string own = "." + base_name(target) + std::string(temporary_mark);
  if (own.size() + temporary_suffix > NAME_MAX) own = std::string(short_temporary_mark);
  std::string name = directory_of(target) + "/" + own;
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  for (size_t i = 0; i < temporary_suffix; ++i)
    name += template_only ? 'X' : letters[random() % (sizeof letters - 1)];
  return name;
}

bool is_temporary_name(std::string_view name) {
  if (name.size() < 1 + temporary_suffix || name[0] != '.') return false;
  const std::string_view rest = name.substr(0, name.size() - temporary_suffix);
  const bool own = rest.size() >= 2 + temporary_mark.size() && rest.ends_with(temporary_mark);
  if (!own && rest != short_temporary_mark) return false;
  for (char c : name.substr(name.size() - temporary_suffix))
    if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Temporary files of this program that a killed run left in `dir`. A file
// being written is locked by its writer, so only a file nobody holds goes.
void remove_stale_temporaries(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    if (!is_temporary_name(e->d_name)) continue;
    const std::string path = dir + "/" + e->d_name;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
        named.st_ino == held.st_ino) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
  closedir(d);
}

// A file without a name in the target's directory (where the file system
// has them and the running system lets one be linked), else a named one.
int create_temporary(OutputFile& file, int& system_error) {
  const std::string dir = directory_of(file.target);
#ifdef O_TMPFILE
  if (access("/proc/self/fd", X_OK) == 0) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.unnamed = true;
      return fd;
    }
  }
#endif
  std::string name = temporary_name(file.target, true);
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    system_error = errno;
    return -1;
  }
  file.temporary = name;
  return fd;
}

// Gives the file without a name its temporary name, just before the rename.
bool link_temporary(OutputFile& file, int& system_error) {
  const std::string fd_path = "/proc/self/fd/" + std::to_string(file.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temporary_name(file.target, false);
    if (linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file.temporary = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  system_error = errno;
  return false;
}

// Copies the old file's bytes into the new one, in the kernel where it can
// (on file systems that share extents, without copying at all).
bool copy_old_bytes(int from, int to, int& system_error) {
  bool kernel_copy = true;
  for (;;) {
    ssize_t n = 0;
    if (kernel_copy) {
      n = copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF)) {
        kernel_copy = false;
        continue;
      }
    } else {
      char buffer[flush_size];
      n = ::read(from, buffer, sizeof buffer);
      if (n > 0 && !write_all(to, buffer, static_cast<size_t>(n), system_error)) return false;
    }
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) {
        check_termination();  // a slow file system holds no ending signal up
        continue;
      }
      system_error = errno;
      return false;
    }
  }
}

// Gives the old target the backup name, keeping it under its own name too
// until the new file takes that place. False with the system error.
bool make_backup(const std::string& target, const std::string& backup, bool& moved, int& system_error) {
  moved = false;
  if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
    system_error = errno;
    return false;
  }
  if (::link(target.c_str(), backup.c_str()) == 0) return true;
  if (errno == ENOENT) return true;  // the old file has gone meanwhile: nothing to keep
  if (::rename(target.c_str(), backup.c_str()) != 0) {
    system_error = errno;
    return false;
  }
  moved = true;
  return true;
}

void close_file(OutputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

}  // namespace

bool open_output(const std::string& path, OutputMode mode, OutputFile& file, FileError& error) {
  file = OutputFile{};
  file.mode = mode;
  file.target = resolve_target(path);
  struct stat st;
  const bool exists = stat(file.target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = file_error(EISDIR, file.target);
    return false;
  }
  // A file its owner made read-only stays so, although its directory would
  // let a new file take its place.
  if (exists && access(file.target.c_str(), W_OK) != 0) {
    error = file_error(errno, file.target);
    return false;
  }
  // Appending copies the old bytes, which only a file has.
  if (mode == OutputMode::append && exists && !S_ISREG(st.st_mode)) {
    error = not_a_file_error(st.st_mode);
    return false;
  }
  remove_stale_temporaries(directory_of(file.target));
  int system_error = 0;
  int fd = create_temporary(file, system_error);
  if (fd < 0) {
    error = file_error(system_error, file.target);
    return false;
  }
  file.fd = fd;
  // Marks the file as being written, for the stale-file sweep of other runs.
  flock(fd, LOCK_EX | LOCK_NB);
  if (exists) {
    // The owner first (it may clear the set-id bits), then the bits. A
    // file of another owner that cannot be given back becomes the writer's.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    fchmod(fd, st.st_mode & 07777);
  } else {
    fchmod(fd, creation_mode());
  }
  file.active = true;
  open_file = &file;
  if (mode == OutputMode::append && exists) {
    int old = ::open(file.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    bool copied = old >= 0 && copy_old_bytes(old, fd, system_error);
    if (old < 0) system_error = errno;
    if (old >= 0) ::close(old);
    if (!copied) {
      error = file_error(system_error, file.target);
      abandon_output(file);
      return false;
    }
  }
  file.buffer.reserve(flush_size + 256);
  return true;
}

bool write_output(OutputFile& file, const char* bytes, size_t n, FileError& error) {
  file.buffer.append(bytes, n);
  if (file.buffer.size() < flush_size) return true;
  return flush_buffer(file, error);
}

bool write_output_pieces(OutputFile& file, std::span<const std::string_view> pieces, FileError& error) {
  if (!flush_buffer(file, error)) return false;
  constexpr size_t batch = IOV_MAX;
  iovec vectors[batch];
  size_t next = 0;  // the first piece not yet handed over
  while (next < pieces.size()) {
    size_t count = 0;
    for (; next < pieces.size() && count < batch; ++next) {
      if (pieces[next].empty()) continue;
      vectors[count].iov_base = const_cast<char*>(pieces[next].data());
      vectors[count].iov_len = pieces[next].size();
      ++count;
    }
    // A short write leaves the rest of the vectors to send again.
    iovec* v = vectors;
    while (count > 0) {
      const ssize_t w = ::writev(file.fd, v, static_cast<int>(count));
      if (w < 0) {
        if (errno == EINTR) {
          check_termination();  // a slow file system holds no ending signal up
          continue;
        }
        error = file_error(errno, file.target);
        return false;
      }
      if (w == 0) {  // nothing taken: the disk takes no more
        error = file_error(ENOSPC, file.target);
        return false;
      }
      size_t done = static_cast<size_t>(w);
      count_handed_over(file, done);
      while (count > 0 && done >= v->iov_len) {
        done -= v->iov_len;
        ++v;
        --count;
      }
      if (count > 0) {
        v->iov_base = static_cast<char*>(v->iov_base) + done;
        v->iov_len -= done;
      }
    }
  }
  return true;
}

bool commit_output(OutputFile& file, const std::string& backup, FileError& error) {
  int system_error = 0;
  bool ok = flush_buffer(file, error);
  if (ok && fdatasync(file.fd) != 0 && errno != EINVAL) {
    error = file_error(errno, file.target);
    ok = false;
  }
  // A named file is closed before it takes the target's place: a file
  // system over the network reports its last failures there.
  if (ok && !file.unnamed) {
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) {
      error = file_error(errno, file.target);
      ok = false;
    }
  }
  if (!ok) {
    abandon_output(file);
    return false;
  }
  bool moved = false;
  if (!backup.empty() && !make_backup(file.target, backup, moved, system_error)) {
    error = file_error(system_error, backup);
    abandon_output(file);
    return false;
  }
  // The file has a name only from here to the rename.
  if (file.unnamed && !link_temporary(file, system_error)) {
    error = file_error(system_error, file.target);
    abandon_output(file);
    return false;
  }
  if (::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    error = file_error(errno, file.target);
    if (moved) ::rename(backup.c_str(), file.target.c_str());
    abandon_output(file);
    return false;
  }
  file.temporary.clear();
  close_file(file);
  sync_directory(directory_of(file.target));
  file.active = false;
  open_file = nullptr;
  return true;
}

bool commit_output_new(OutputFile& file, const std::vector<std::string>& others, std::string& taken,
                       FileError& error) {
  bool ok = flush_buffer(file, error);
  if (ok && fdatasync(file.fd) != 0 && errno != EINVAL) {
    error = file_error(errno, file.target);
    ok = false;
  }
  if (ok && !file.unnamed) {
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) {
      error = file_error(errno, file.target);
      ok = false;
    }
  }
  if (!ok) {
    abandon_output(file);
    return false;
  }
  std::vector<std::string> names = {file.target};
  names.insert(names.end(), others.begin(), others.end());
  const std::string fd_path = "/proc/self/fd/" + std::to_string(file.fd);
  int system_error = EEXIST;
  for (const std::string& name : names) {
    // A link fails where the name is taken; so does a rename that may not replace.
    int r;
    if (file.unnamed) {
      r = linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      r = renameat2(AT_FDCWD, file.temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
      if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        r = ::link(file.temporary.c_str(), name.c_str());
        if (r == 0) ::unlink(file.temporary.c_str());
      }
    }
    if (r == 0) {
      taken = name;
      file.temporary.clear();
      close_file(file);
      sync_directory(directory_of(name));
      file.active = false;
      open_file = nullptr;
      return true;
    }
    system_error = errno;
    if (system_error != EEXIST) break;
  }
  error = file_error(system_error, file.target);
  abandon_output(file);
  return false;
}

void abandon_output(OutputFile& file) {
  if (!file.active) return;
  file.active = false;
  close_file(file);  // a file without a name goes with it
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file.temporary.clear();
  file.buffer.clear();
  if (open_file == &file) open_file = nullptr;
}

void abandon_open_output() {
  if (open_file) abandon_output(*open_file);
}

}  // namespace vellux::platform
