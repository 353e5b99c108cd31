// Writing files so that no text is lost: a temporary file renamed over the
// target, or an append that is cut back when it fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/files.hh"

namespace vellux::platform {

namespace {

constexpr size_t flush_size = 64 * 1024;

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
      if (errno == EINTR) continue;
      system_error = errno;
      return false;
    }
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool flush_buffer(OutputFile& file, FileError& error) {
  int system_error = 0;
  if (!write_all(file.fd, file.buffer.data(), file.buffer.size(), system_error)) {
    error = file_error(system_error, file.target);
    return false;
  }
  file.buffer.clear();
  return true;
}

void sync_directory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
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
  if (mode == OutputMode::append) {
    int fd = ::open(file.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = file_error(errno, file.target);
      return false;
    }
    struct stat now;
    file.created = !exists;
    file.old_length = fstat(fd, &now) == 0 ? static_cast<long long>(now.st_size) : 0;
    file.fd = fd;
  } else {
    std::string name = directory_of(file.target) + "/." + base_name(file.target) + ".vellux-XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
      error = file_error(errno, file.target);
      return false;
    }
    if (exists) {
      // The owner first (it may clear the set-id bits), then the bits. A
      // file of another owner that cannot be given back becomes the writer's.
      if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) {
      }
      fchmod(fd, st.st_mode & 07777);
    } else {
      fchmod(fd, creation_mode());
    }
    file.temporary = name;
    file.fd = fd;
  }
  file.buffer.reserve(flush_size + 256);
  file.active = true;
  open_file = &file;
  return true;
}

bool write_output(OutputFile& file, const char* bytes, size_t n, FileError& error) {
  file.buffer.append(bytes, n);
  if (file.buffer.size() < flush_size) return true;
  return flush_buffer(file, error);
}

bool commit_output(OutputFile& file, const std::string& backup, FileError& error) {
  int system_error = 0;
  bool ok = flush_buffer(file, error);
  if (ok && fdatasync(file.fd) != 0 && errno != EINVAL) {
    error = file_error(errno, file.target);
    ok = false;
  }
  if (ok) {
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
  if (file.mode == OutputMode::replace) {
    bool moved = false;
    if (!backup.empty() && !make_backup(file.target, backup, moved, system_error)) {
      error = file_error(system_error, backup);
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
    sync_directory(directory_of(file.target));
  }
  file.active = false;
  open_file = nullptr;
  return true;
}

void abandon_output(OutputFile& file) {
  if (!file.active) return;
  file.active = false;
  if (file.mode == OutputMode::append) {
    const off_t length = static_cast<off_t>(file.old_length);
    if (file.created) {
      ::unlink(file.target.c_str());
    } else if (file.fd >= 0 ? ftruncate(file.fd, length) != 0 : ::truncate(file.target.c_str(), length) != 0) {
      // Nothing more can be done for the file; the caller reports the failure.
    }
  }
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file.temporary.clear();
  file.buffer.clear();
  if (open_file == &file) open_file = nullptr;
}

void abandon_open_output() {
  if (open_file) abandon_output(*open_file);
}

}  // namespace vellux::platform
