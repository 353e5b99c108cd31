#include "platform/background_file.hh"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vellux::platform {

namespace {

struct Request {
  std::string path, bytes;
};

// Made once and never destroyed: the thread may still wait on them while
// the program ends.
struct Shared {
  std::mutex lock;
  std::condition_variable changed;
  bool pending = false, writing = false;
  Request next;
  bool started = false;
};
Shared& shared() {
  static Shared* const state = new Shared;
  return *state;
}

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The bytes under a temporary name, flushed, renamed in, the directory flushed.
void write_whole(const Request& request) {
  std::string temporary = request.path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return;
  flock(fd, LOCK_EX | LOCK_NB);  // being written: no sweep at another start takes it
  const char* at = request.bytes.data();
  size_t left = request.bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(temporary.c_str(), request.path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return;
  }
  const int dir = ::open(directory_of(request.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
}

void run_writer() {
  Shared& s = shared();
  std::unique_lock<std::mutex> held(s.lock);
  for (;;) {
    s.changed.wait(held, [&s] { return s.pending; });
    Request request = std::move(s.next);
    s.pending = false;
    s.writing = true;
    held.unlock();
    write_whole(request);
    request = {};
    held.lock();
    s.writing = false;
    s.changed.notify_all();
  }
}

}  // namespace

void write_in_background(const std::string& path, std::string bytes) {
  Shared& s = shared();
  std::lock_guard<std::mutex> held(s.lock);
  // The thread lives as long as the program; it is never joined, and holds
  // nothing that must be given back at the end.
  if (!s.started) {
    std::thread(run_writer).detach();
    s.started = true;
  }
  s.next = {path, std::move(bytes)};
  s.pending = true;
  s.changed.notify_all();
}

void finish_background_writes() {
  Shared& s = shared();
  std::unique_lock<std::mutex> held(s.lock);
  s.changed.wait(held, [&s] { return !s.pending && !s.writing; });
}

bool background_write_busy() {
  Shared& s = shared();
  std::lock_guard<std::mutex> held(s.lock);
  return s.pending || s.writing;
}

void remove_background_file(const std::string& path) {
  Shared& s = shared();
  std::unique_lock<std::mutex> held(s.lock);
  if (s.pending && s.next.path == path) {
    s.pending = false;
    s.next = {};
  }
  s.changed.wait(held, [&s] { return !s.writing && !s.pending; });
  ::unlink(path.c_str());
}

}  // namespace vellux::platform
