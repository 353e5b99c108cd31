// Copy File(s): a file, or the files a pattern with * and ? matches, to a new
// name or into a folder; an existing file is replaced only when the user says
// so, and only once the copy is complete.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "common.hh"

namespace {

// Copies `from` to `to` through a temporary file beside `to`, which takes
// its place only when every byte is written: a failure leaves `to` as it was.
bool copy_file(const std::string& from, const std::string& to, std::string& error) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = from + ": " + utility::system_message(errno);
    return false;
  }
  struct stat st;
  ::fstat(in, &st);
  std::string dir, leaf;
  utility::split_name(to, dir, leaf);
  // The temporary file must share a directory with `to`, because rename cannot move a file from
  // one file system to another.
  std::string temp = dir + ".dupfile-XXXXXX";
  const int out = ::mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    error = to + ": " + utility::system_message(errno);
    ::close(in);
    return false;
  }
  // The mask can only be read by setting it, so it is put back at once. mkostemp creates the file
  // as 0600, hence the explicit mode: a source of 0664 under a mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(out, st.st_mode & 0777 & ~mask);
  bool ok = true;
  int failure = 0;
  // Errors are blamed on the target unless the read itself fails.
  std::string failed_on = to;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      failure = errno;
      failed_on = from;
      break;
    }
    if (n == 0) break;
    // A write may take less than it was offered: if 40000 of 65536 bytes go out, the next round
    // offers the remaining 25536.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        // A write that returns 0 sets no errno, so a full disk is reported instead.
        failure = w < 0 ? errno : ENOSPC;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The data is flushed before the rename, so that the name never passes to contents still
  // unwritten. close can also report a late write error; it runs even after a failure, but the
  // first error number is kept.
  if (ok && ::fsync(out) != 0) ok = false, failure = errno;
  if (::close(out) != 0 && ok) ok = false, failure = errno;
  ::close(in);
  if (ok && ::rename(temp.c_str(), to.c_str()) != 0) ok = false, failure = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    error = failed_on + ": " + utility::system_message(failure);
  }
  return ok;
}

}  // namespace

int main() {
  using namespace utility;
  say_line("Copy File(s)");
  std::vector<std::string> names;
  if (!ask_names("Copy which file(s) (a name, or a pattern with * and ?): ", names)) return finish(1);
  std::vector<std::string> files;
  for (const std::string& n : names) {
    if (is_directory(n))
      say_line(n + ": a folder, not copied");
    else
      files.push_back(n);
  }
  if (files.empty()) return finish(1);
  std::string target, error;
  if (!ask_name("Copy to (a file or a folder): ", target)) return finish(1);
  const bool into_folder = is_directory(target);
  if (!into_folder && files.size() > 1) {
    say_line(target + ": not a folder; several files can only be copied into a folder");
    return finish(1);
  }
  int copied = 0;
  for (const std::string& from : files) {
    std::string to = target;
    if (into_folder) {
      std::string dir, leaf;
      split_name(from, dir, leaf);
      to = target + (target.back() == '/' ? "" : "/") + leaf;
    }
    struct stat a, b;
    if (::stat(to.c_str(), &b) == 0) {
      // Device and inode together identify a file, so another spelling of the path, a hard link or
      // a symbolic link to the source is caught too.
      if (::stat(from.c_str(), &a) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        say_line(from + " and " + to + " are the same file: not copied");
        continue;
      }
      if (S_ISDIR(b.st_mode)) {
        say_line(to + ": a folder, not replaced");
        continue;
      }
      if (!ask_yes(to + " exists. Replace it (Y/N)? ")) {
        say_line(from + ": not copied");
        continue;
      }
    }
    if (copy_file(from, to, error)) {
      say_line("Copied " + from + " to " + to);
      ++copied;
    } else {
      say_line(error);
    }
  }
  say_line(std::to_string(copied) + (copied == 1 ? " file" : " files") + " copied.");
  // Files declined or skipped in the loop still count in files.size(), so one refusal among three
  // gives 1; folders dropped earlier do not.
  return finish(copied == static_cast<int>(files.size()) ? 0 : 1);
}
