// Writing files so that no text is lost and nothing is left behind: the
// bytes go to a file without a name in the target's directory, which takes
// the target's place only once complete. An append writes the old bytes and
// the new ones the same way. Where the rename would change the file's
// identity, the bytes go over the file itself after a complete copy of it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// The most one write hands over: larger writes cost the kernel more per byte
// in setting up the file's pages (1 MiB writes took a quarter longer).
constexpr size_t write_size = 128 * 1024;
// The blocks of a new file are taken this far ahead of what is written, in
// one call: the file system then sets up its blocks once for each step rather
// than for each page (a quarter less time to write).
constexpr long long reserve_size = 16 * 1024 * 1024;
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

// A link is written through: its destination is the file that changes. A
// link to nothing keeps pointing where it did, and its destination is made.
std::string resolve_target(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char resolved[PATH_MAX];
    if (realpath(at.c_str(), resolved)) return resolved;
    char destination[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), destination, sizeof destination);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof destination)) return at;
    const std::string to(destination, static_cast<size_t>(n));
    at = to[0] == '/' ? to : directory_of(at) + "/" + to;
  }
  return at;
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

// Takes the blocks for the next `n` bytes ahead where they are not yet
// taken, without changing the file's length. Where the file system cannot,
// the bytes take their blocks as they come. The file written over in place
// keeps its blocks as they are.
void reserve_ahead(OutputFile& file, size_t n) {
  if (file.in_place || file.reserved < 0 || file.written + static_cast<long long>(n) <= file.reserved) return;
  const long long from = std::max(file.written, file.reserved);
  const long long length = std::max(reserve_size, file.written + static_cast<long long>(n) - from);
  if (fallocate(file.fd, FALLOC_FL_KEEP_SIZE, from, length) != 0) {
    file.reserved = -1;
    return;
  }
  file.reserved = from + length;
}

// Gives back the blocks taken beyond the file's end (a failed step may have
// taken some too). The length stays: it is that of the bytes written, which
// the blocks taken ahead never changed; where this fails, the file is whole
// and only holds blocks it does not need.
void release_reserve(const OutputFile& file) {
  struct stat st;
  if (file.reserved != 0 && fstat(file.fd, &st) == 0) (void)!ftruncate(file.fd, st.st_size);
}

// Starts the write-out of what was handed over once there is enough of it;
// the flush at the end still waits for all of it. A file system that cannot
// do this only flushes at the end.
void count_handed_over(OutputFile& file, size_t n) {
  file.written += static_cast<long long>(n);
  file.unflushed += n;
  if (file.unflushed < writeback_size) return;
  file.unflushed = 0;
  sync_file_range(file.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool flush_buffer(OutputFile& file, FileError& error) {
  int system_error = 0;
  if (file.in_place && !file.buffer.empty()) file.overwritten = true;
  if (!file.buffer.empty()) reserve_ahead(file, file.buffer.size());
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
void sweep_temporaries(const std::string& dir) {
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

void close_file(OutputFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

// Gives the old target the backup name, keeping it under its own name too
// until the new file takes that place. The link is made under a temporary
// name and renamed over the older backup, so that one of the two backups is
// there at every moment. False with the system error.
bool make_backup(const std::string& target, const std::string& backup, bool& moved, int& system_error) {
  moved = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporary_name(backup, false);
    if (::link(target.c_str(), name.c_str()) == 0) {
      if (::rename(name.c_str(), backup.c_str()) == 0) return true;
      system_error = errno;
      ::unlink(name.c_str());
      return false;
    }
    if (errno == ENOENT) return true;  // the old file has gone meanwhile: nothing to keep
    if (errno != EEXIST) break;
  }
  // A file system without hard links: the old file moves to the backup name
  // (over the older one) and the new one takes its place right after.
  if (::rename(target.c_str(), backup.c_str()) != 0) {
    system_error = errno;
    return false;
  }
  moved = true;
  return true;
}

// A backup made as a copy of the old bytes (the old file itself is written
// over): the copy is written under a temporary name, flushed, and renamed
// over the older backup.
bool copy_to_backup(int from, const std::string& backup, unsigned mode_bits, int& system_error) {
  std::string name = temporary_name(backup, true);
  const int to = mkostemp(name.data(), O_CLOEXEC);
  if (to < 0) {
    system_error = errno;
    return false;
  }
  bool ok = lseek(from, 0, SEEK_SET) == 0 && copy_old_bytes(from, to, system_error);
  if (ok && (fchmod(to, mode_bits & 0777) != 0 || fsync(to) != 0)) {
    system_error = errno;
    ok = false;
  }
  ::close(to);
  if (ok && ::rename(name.c_str(), backup.c_str()) != 0) {
    system_error = errno;
    ok = false;
  }
  if (!ok) ::unlink(name.c_str());
  return ok;
}

// The ACL entries and the other extended attributes of the old file, given
// to the new one. An attribute the file system or the user may not set is
// left out.
void copy_extended_attributes(const std::string& from, int to) {
  ssize_t size = listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::string names(static_cast<size_t>(size), '\0');
  size = listxattr(from.c_str(), names.data(), names.size());
  std::string value;
  for (size_t at = 0; size > 0 && at < static_cast<size_t>(size); at += std::strlen(names.c_str() + at) + 1) {
    const char* name = names.c_str() + at;
    const ssize_t n = getxattr(from.c_str(), name, nullptr, 0);
    if (n < 0) continue;
    value.resize(static_cast<size_t>(n));
    const ssize_t got = getxattr(from.c_str(), name, value.data(), value.size());
    if (got >= 0) fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0);
  }
}

// A rename keeps the file's identity unless another name leads to the same
// file, or the user may write the file but not its directory.
bool rename_keeps_identity(const std::string& target, const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return true;
  return st.st_nlink <= 1 && access(directory_of(target).c_str(), W_OK) == 0;
}

constexpr std::string_view copy_prefix = "copy-";      // copy-XXXXXX: the old bytes
constexpr std::string_view note_suffix = ".target";    // copy-XXXXXX.target: whose
constexpr std::string_view unfinished_suffix = ".new";  // the note while it is written

// Before a file is written over: a complete, flushed copy of its bytes in
// the state directory, then beside it the note naming the file. The note is
// written under another name and renamed, so that a note that exists is
// whole: a kill before the rename leaves the file untouched. The copy stays
// locked while the save runs, so that no other run takes it for a cut save.
bool make_safety_copy(OutputFile& file, int old, int& system_error) {
  const std::string dir = made_state_directory();
  if (dir.empty()) {
    system_error = errno ? errno : ENOENT;
    return false;
  }
  std::string name = dir + std::string(copy_prefix) + "XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    system_error = errno;
    return false;
  }
  flock(fd, LOCK_EX | LOCK_NB);
  file.copy_fd = fd;
  file.copy = name;
  if (!copy_old_bytes(old, fd, system_error) || fsync(fd) != 0) {
    if (!system_error) system_error = errno;
    return false;
  }
  const std::string note = name + std::string(note_suffix);
  const std::string unfinished = note + std::string(unfinished_suffix);
  const int nfd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (nfd < 0) {
    system_error = errno;
    return false;
  }
  const std::string line = file.target + "\n";
  bool written = write_all(nfd, line.data(), line.size(), system_error) && fsync(nfd) == 0;
  if (!written && !system_error) system_error = errno;
  ::close(nfd);
  written = written && ::rename(unfinished.c_str(), note.c_str()) == 0;
  if (!written) {
    if (!system_error) system_error = errno;
    ::unlink(unfinished.c_str());
    return false;
  }
  file.copy_note = note;
  sync_directory(directory_of(name));
  return true;
}

// The copy and its note go once the file is whole again, old or new.
void remove_safety_copy(OutputFile& file) {
  if (!file.copy_note.empty()) ::unlink(file.copy_note.c_str());
  if (!file.copy.empty()) ::unlink(file.copy.c_str());
  if (file.copy_fd >= 0) ::close(file.copy_fd);
  file.copy_fd = -1;
  file.copy.clear();
  file.copy_note.clear();
}

// Opens the target to be written over, after its copy. Append goes on after
// the old bytes.
bool open_in_place(OutputFile& file, FileError& error) {
  int system_error = 0;
  const int old = ::open(file.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (old < 0) {
    error = file_error(errno, file.target);
    return false;
  }
  const bool copied = make_safety_copy(file, old, system_error);
  ::close(old);
  if (!copied) {
    error = file_error(system_error, file.copy.empty() ? file.target : file.copy);
    remove_safety_copy(file);
    return false;
  }
  file.fd = ::open(file.target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0 || (file.mode == OutputMode::append && lseek(file.fd, 0, SEEK_END) < 0)) {
    error = file_error(errno, file.target);
    close_file(file);
    remove_safety_copy(file);
    return false;
  }
  return true;
}

// The bits that writing cleared (set-id) set again, where the user may:
// only the owner can.
void restore_mode(const OutputFile& file) {
  struct stat st;
  if (fstat(file.fd, &st) == 0 && (st.st_mode & 07777) != file.mode_bits) fchmod(file.fd, file.mode_bits);
}

// The old bytes put back into a file written over in part, from its copy.
// False leaves the copy (and its note) for the next start to tell of.
bool restore_in_place(OutputFile& file) {
  int system_error = 0;
  bool ok = true;
  if (file.mode == OutputMode::replace) {
    ok = lseek(file.copy_fd, 0, SEEK_SET) == 0 && lseek(file.fd, 0, SEEK_SET) == 0 &&
         copy_old_bytes(file.copy_fd, file.fd, system_error);
  }
  ok = ok && ftruncate(file.fd, file.old_size) == 0;
  restore_mode(file);
  return ok && fsync(file.fd) == 0;
}

// Ends a save over the file itself: the length cut to the new bytes, the
// mode set again (writing clears set-id bits), everything flushed, the
// backup made from the copy, and the copy removed.
bool commit_in_place(OutputFile& file, const std::string& backup, FileError& error) {
  int system_error = 0;
  const off_t end = lseek(file.fd, 0, SEEK_CUR);
  if (end < 0 || ftruncate(file.fd, end) != 0) {
    error = file_error(errno, file.target);
    return false;
  }
  restore_mode(file);
  if (fsync(file.fd) != 0) {
    error = file_error(errno, file.target);
    return false;
  }
  if (!backup.empty() && !copy_to_backup(file.copy_fd, backup, file.mode_bits, system_error)) {
    // The new text is in place; the old one stays in the copy, told of at
    // the next start.
    error = file_error(system_error, backup);
    close_file(file);
    if (file.copy_fd >= 0) ::close(file.copy_fd);
    file.copy_fd = -1;
    file.active = false;
    return false;
  }
  close_file(file);
  remove_safety_copy(file);
  file.active = false;
  return true;
}

// The target written over in place, after its copy.
bool begin_in_place(OutputFile& file, const struct stat& st, FileError& error) {
  file.in_place = true;
  file.old_size = st.st_size;
  if (!open_in_place(file, error)) return false;
  file.active = true;
  open_file = &file;
  file.buffer.reserve(flush_size + 256);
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
  // Appending copies the old bytes, which only a file has.
  if (mode == OutputMode::append && exists && !S_ISREG(st.st_mode)) {
    error = not_a_file_error(st.st_mode);
    return false;
  }
  sweep_temporaries(directory_of(file.target));
  file.mode_bits = exists ? st.st_mode & 07777 : creation_mode();
  if (exists && !rename_keeps_identity(file.target, st)) return begin_in_place(file, st, error);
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
    // The owner first; a file whose owner the new one cannot be given is
    // written over in place instead, so that it stays its owner's (with its
    // set-id bits). Then the attributes; the bits when all is written, since
    // writing clears the set-id bits.
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0 &&
        S_ISREG(st.st_mode)) {
      close_file(file);  // a file without a name goes with it
      if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
      file.temporary.clear();
      file.unnamed = false;
      return begin_in_place(file, st, error);
    }
    copy_extended_attributes(file.target, fd);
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
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (end >= 0) {
      file.written = end;
    } else {
      file.reserved = -1;  // where the file ends is not known: no blocks ahead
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
  if (file.in_place && !pieces.empty()) file.overwritten = true;
  iovec vectors[IOV_MAX];
  size_t next = 0, offset = 0;  // the first byte not yet handed over: pieces[next] from offset on
  for (;;) {
    while (next < pieces.size() && offset == pieces[next].size()) {
      ++next;
      offset = 0;
    }
    if (next == pieces.size()) return true;
    // At most write_size bytes a call, long pieces cut.
    size_t count = 0, bytes = 0;
    for (size_t k = next, at = offset; k < pieces.size() && count < IOV_MAX && bytes < write_size; ++k, at = 0) {
      const size_t n = std::min(pieces[k].size() - at, write_size - bytes);
      if (n == 0) continue;
      vectors[count].iov_base = const_cast<char*>(pieces[k].data() + at);
      vectors[count].iov_len = n;
      ++count;
      bytes += n;
    }
    reserve_ahead(file, bytes);
    const ssize_t w = ::writev(file.fd, vectors, static_cast<int>(count));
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
    count_handed_over(file, static_cast<size_t>(w));
    // A short write goes on from the first byte not taken.
    for (size_t done = static_cast<size_t>(w); done > 0;) {
      const size_t step = std::min(done, pieces[next].size() - offset);
      done -= step;
      offset += step;
      if (offset == pieces[next].size()) {
        ++next;
        offset = 0;
      }
    }
  }
}


// A named file is closed before it takes the target's place: a file system
// over the network reports its last failures there.
static bool close_named(OutputFile& file, FileError& error) {
  if (file.unnamed) return true;
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) == 0) return true;
  error = file_error(errno, file.target);
  return false;
}
bool commit_output(OutputFile& file, const std::string& backup, FileError& error) {
  int system_error = 0;
  bool ok = flush_buffer(file, error);
  if (ok && file.in_place) {
    ok = commit_in_place(file, backup, error);
    if (!ok && file.active) abandon_output(file);
    if (open_file == &file) open_file = nullptr;
    return ok;
  }
  // The mode last, once every byte is written; then the file and its
  // attributes flushed.
  if (ok) release_reserve(file);
  if (ok && fchmod(file.fd, file.mode_bits) != 0) {
    error = file_error(errno, file.target);
    ok = false;
  }
  if (ok && fsync(file.fd) != 0 && errno != EINVAL) {
    error = file_error(errno, file.target);
    ok = false;
  }
  if (ok) ok = close_named(file, error);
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
  if (ok) release_reserve(file);
  if (ok && fdatasync(file.fd) != 0 && errno != EINVAL) {
    error = file_error(errno, file.target);
    ok = false;
  }
  if (ok) ok = close_named(file, error);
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
  if (file.in_place) {
    if (!file.overwritten || restore_in_place(file)) {
      remove_safety_copy(file);
    } else if (file.copy_fd >= 0) {
      ::close(file.copy_fd);  // kept, with its note, for the next start
      file.copy_fd = -1;
    }
    close_file(file);
    file.buffer.clear();
    if (open_file == &file) open_file = nullptr;
    return;
  }
  close_file(file);  // a file without a name goes with it
  if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
  file.temporary.clear();
  file.buffer.clear();
  if (open_file == &file) open_file = nullptr;
}

void abandon_open_output() {
  if (open_file) abandon_output(*open_file);
}

void remove_unheld_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0)
    ::unlink(path.c_str());
  ::close(fd);
}

void remove_stale_temporaries(const std::string& dir) { sweep_temporaries(dir.empty() ? "." : dir); }

std::vector<CutSave> take_cut_saves() {
  std::vector<CutSave> found;
  const std::string dir = state_directory();
  DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
  if (!d) return found;
  std::vector<std::string> notes;
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.starts_with(copy_prefix) && name.ends_with(note_suffix)) notes.emplace_back(name);
  }
  closedir(d);
  for (const std::string& note : notes) {
    const std::string copy = dir + note.substr(0, note.size() - note_suffix.size());
    const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);  // a save that is running now
      continue;
    }
    std::string target;
    const bool complete = read_file_start(dir + note, PATH_MAX + 1, target) && target.size() > 1 && target.back() == '\n';
    if (fd >= 0 && complete) {
      target.pop_back();
      // The copy keeps the file's name, so that the user knows it.
      std::string base = base_name(target).substr(0, 200);
      std::string kept = dir + base + ".before-save-XXXXXX";
      const int kfd = mkostemp(kept.data(), O_CLOEXEC);
      if (kfd >= 0) {
        ::close(kfd);
        if (::rename(copy.c_str(), kept.c_str()) == 0) {
          found.push_back({target, kept});
        } else {
          ::unlink(kept.c_str());
          found.push_back({target, copy});
        }
      } else {
        found.push_back({target, copy});
      }
    } else if (fd >= 0) {
      ::unlink(copy.c_str());  // the note was never finished: the file was not touched
    }
    ::unlink((dir + note).c_str());
    if (fd >= 0) ::close(fd);
  }
  // A copy without a note, or with one never finished: the save never began
  // to write over its file.
  if ((d = opendir(dir.c_str()))) {
    std::vector<std::string> lone;
    const std::string unfinished = std::string(note_suffix) + std::string(unfinished_suffix);
    while (const dirent* e = readdir(d)) {
      const std::string_view name = e->d_name;
      if (!name.starts_with(copy_prefix)) continue;
      if (name.size() == copy_prefix.size() + 6) lone.emplace_back(name);
      if (name.size() == copy_prefix.size() + 6 + unfinished.size() && name.ends_with(unfinished) &&
          !path_exists(dir + std::string(name.substr(0, copy_prefix.size() + 6))))
        ::unlink((dir + std::string(name)).c_str());
    }
    closedir(d);
    for (const std::string& name : lone) {
      const std::string path = dir + name;
      if (path_exists(path + std::string(note_suffix))) continue;
      const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        ::unlink((path + unfinished).c_str());
        ::unlink(path.c_str());
      }
      ::close(fd);
    }
  }
  return found;
}

}  // namespace vellux::platform
