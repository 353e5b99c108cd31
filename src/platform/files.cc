/*
 * Wraps the system's file calls for reading, path tests, directory work and path arithmetic, and
 * turns system error codes into numbered errors with a message. Both ways of reading a file open
 * it through open_for_reading, which lets only regular files pass. For reading in pieces,
 * open_input fills an InputFile that seek_input and read_input then move through, until
 * close_input gives the descriptor back. Failures come back as return values, mostly with a
 * FileError filled in.
 */
#include "platform/files.hh"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/signals.hh"

namespace vellux::platform {

namespace {

// The search starts before the last character, so a trailing slash is passed over: "/a/b/" gives
// "/a", "/etc" gives "/", and a bare name gives ".".
std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// The error code is passed by value because is_directory makes a system call that can change
// errno. The path matters only for ENOENT, so callers without one pass "".
FileError file_error(int system_error, const std::string& path) {
  FileError e;
  e.message = std::strerror(system_error);
  switch (system_error) {
    case ENOENT:
      // A missing directory on the way is a path not found.
      e.number = is_directory(parent_of(path)) ? 53 : 76;
      break;
    case ENOTDIR: e.number = 76; break;
    case EACCES: case EPERM: case EROFS: case ETXTBSY: e.number = 70; break;
    case ENOSPC: case EDQUOT: case EFBIG: e.number = 61; break;
    case EIO: e.number = 57; break;
    case EMFILE: case ENFILE: e.number = 67; break;
    case ENAMETOOLONG: e.number = 64; break;
    default: e.number = 75; break;  // EISDIR, ELOOP and the rest
  }
  return e;
}

// Follows links, and counts devices and pipes as files. A link that leads nowhere fails here but
// passes path_exists.
bool file_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool path_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

FileError not_a_file_error(unsigned mode) {
  const char* what = S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket" : "a device";
  return {75, std::string("Not a file but ") + what};
}

namespace {

// Opens a file for reading. Something that is not a file is refused before
// it is opened, and the opening never waits (a pipe without a writer, a
// device): what the name leads to is checked again once it is open.
int open_for_reading(const std::string& path, struct stat& st, FileError& error) {
  // A failing stat is not reported here; the open that follows fails too or settles the matter.
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    error = not_a_file_error(st.st_mode);
    return -1;
  }
  // O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started later.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = file_error(errno, path);
    return -1;
  }
  // Asks the descriptor, not the name, since the name may lead elsewhere by now. Directories need
  // the test because opening one read-only succeeds.
  if (fstat(fd, &st) != 0) {
    error = file_error(errno, path);
  } else if (S_ISDIR(st.st_mode)) {
    error = file_error(EISDIR, path);
  } else if (!S_ISREG(st.st_mode)) {
    error = not_a_file_error(st.st_mode);
  } else {
    // Not waiting was wanted for the opening only; reads get the usual blocking mode back.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

// Use `out` only on true: a failed open leaves it as it was, and a failed read leaves it at full
// length.
bool read_file_start(const std::string& path, size_t max_bytes, std::string& out) {
  struct stat st;
  FileError error;
  int fd = open_for_reading(path, st, error);
  if (fd < 0) return false;
  out.assign(max_bytes, '\0');
  size_t got = 0;
  while (got < max_bytes) {
    ssize_t r = ::read(fd, out.data() + got, max_bytes - got);
    if (r < 0 && errno == EINTR) {
      check_termination();  // a slow file system holds no ending signal up
      continue;
    }
    if (r < 0) {
      ::close(fd);
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  // A file shorter than `max_bytes` is a success with a shorter result.
  out.resize(got);
  return true;
}

bool open_input(const std::string& path, InputFile& file, FileError& error) {
  // Replaces whatever `file` held without calling close_input, so an open one has to be closed
  // first.
  file = InputFile{};
  struct stat st;
  int fd = open_for_reading(path, st, error);
  if (fd < 0) return false;
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  file.fd = fd;
  file.size = static_cast<long long>(st.st_size);
  return true;
}

bool seek_input(InputFile& file, long long position, FileError& error) {
  // The size is the one seen at opening. A position equal to it is allowed, and puts the next read
  // at the end.
  if (position < 0 || position > file.size) {
    error = {error_input_past_end, "Input past end of file"};
    return false;
  }
  if (lseek(file.fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    error = file_error(errno, "");
    return false;
  }
  file.position = position;
  return true;
}

// Loops because one read may return less than asked. The end of the file is no error: true with
// `got` below `n`. On failure `position` is not advanced, though `got` bytes may have been taken.
bool read_input(InputFile& file, char* buffer, size_t n, size_t& got, FileError& error) {
  got = 0;
  while (got < n) {
    ssize_t r = ::read(file.fd, buffer + got, n - got);
    if (r < 0) {
      if (errno == EINTR) {
        check_termination();  // a slow file system holds no ending signal up
        continue;
      }
      error = file_error(errno, "");
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  file.position += static_cast<long long>(got);
  return true;
}

void close_input(InputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  // Makes a second close do nothing.
  file.fd = -1;
}

// Compares device and inode, so hard links and symbolic links to one file match; if either name
// can't be resolved the answer is false.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

FileStamp file_stamp(const std::string& path) {
  FileStamp stamp;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  // The status change time moves even when a program sets the modification time back.
  stamp.change_seconds = st.st_ctim.tv_sec;
  stamp.change_nanoseconds = st.st_ctim.tv_nsec;
  return stamp;
}

// Ends with "/" unless it is empty, which means no home was found; state_directory relies on both.
std::string home_directory() {
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (!home.empty() && home.back() != '/') home += '/';
  return home;
}

std::string state_directory() {
  std::string base;
  // Only an absolute value counts: "/x" gives "/x/vellux/", while a relative one falls back to the
  // home directory.
  if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s == '/') {
    base = s;
    if (base.back() != '/') base += '/';
  } else if (const std::string home = home_directory(); !home.empty()) {
    base = home + ".local/state/";
  } else {
    return "";
  }
  return base + "vellux/";
}

// Empty when the directory can't be named or made; the reason is dropped.
std::string made_state_directory() {
  const std::string dir = state_directory();
  FileError error;
  return !dir.empty() && make_directories(dir, error) ? dir : std::string();
}

bool make_directories(const std::string& dir, FileError& error) {
  if (is_directory(dir)) return true;
  // Makes each prefix that ends at a slash or at the end: "/a/b" makes "/a", then "/a/b". Starting
  // at 1 passes over the leading slash.
  for (size_t at = 1; at <= dir.size(); ++at) {
    if (at < dir.size() && dir[at] != '/') continue;
    const std::string part = dir.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = file_error(errno, part);
      return false;
    }
  }
  // EEXIST was accepted above even for a plain file, so the result is checked here. An empty `dir`
  // also ends up here and fails.
  if (is_directory(dir)) return true;
  error = file_error(ENOTDIR, dir);
  return false;
}

bool list_directory(const std::string& path, std::vector<DirectoryEntry>& entries, FileError& error) {
  entries.clear();
  DIR* dir = opendir(path.c_str());
  if (!dir) {
    error = file_error(errno, path);
    return false;
  }
  std::string base = path;
  if (base.empty() || base.back() != '/') base += '/';
  while (const dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    bool directory = d->d_type == DT_DIR;
    // For a link or an unknown type the target decides, so a link to a directory is listed as a
    // directory.
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) directory = is_directory(base + name);
    entries.push_back({name, directory});
  }
  closedir(dir);
  return true;
}

// Works on the text alone, without looking at links on disk: "../c/./d/" on base "/a/b" gives
// "/a/c/d/".
std::string normalise_path(const std::string& path, const std::string& base) {
  std::string whole = !path.empty() && path[0] == '/' ? path : base + "/" + path;
  // A path ending in "/", "/." or "/.." names a directory, and the result keeps a final slash to
  // say so.
  const bool directory = !whole.empty() && (whole.back() == '/' || whole.ends_with("/.") ||
                                            whole.ends_with("/.."));
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= whole.size()) {
    size_t slash = whole.find('/', at);
    if (slash == std::string::npos) slash = whole.size();
    std::string part = whole.substr(at, slash - at);
    if (part == "..") {
      // At the root ".." has nothing to remove and is ignored: "/../x" gives "/x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out = "/";
  for (size_t i = 0; i < parts.size(); ++i) out += parts[i] + (i + 1 < parts.size() ? "/" : "");
  if (directory && out.back() != '/') out += '/';
  return out;
}

}  // namespace vellux::platform
