#include "platform/printers/raw_targets.hh"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/printers/print_command.hh"

namespace vellux::platform {

namespace {

constexpr size_t chunk = 1024 * 1024;
constexpr unsigned parallel_port_major = 6;  // the lp driver

std::string system_message(int number) { return std::strerror(number); }

// Opens for writing without waiting for a reader or a device, then makes
// the descriptor blocking for the job.
int open_for_job(const std::string& path, int flags, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    error = system_message(errno);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The bytes of a job on a descriptor, gathered into large writes. A
// device or a command gets each page as it ends, so that a printer prints
// while the next page is made and a single sheet is out before the editor
// asks for the next one.
class DescriptorTarget : public PrinterTarget {
 public:
  DescriptorTarget(int fd, std::string name, bool page_by_page)
      : fd_(fd), name_(std::move(name)), page_by_page_(page_by_page) {}
  ~DescriptorTarget() override { close_descriptor(); }

  bool write(std::string_view bytes, std::string& error) override {
    pending_ += bytes;
    return pending_.size() < chunk || flush(error);
  }
  bool page_end(std::string& error) override {
    page_ends_.push_back(written_ + pending_.size());
    return !page_by_page_ || flush(error);
  }
  bool finish(std::string& error) override {
    if (!flush(error)) return false;  // abandon() follows
    close_descriptor();
    return true;
  }
  void abandon() override { close_descriptor(); }
  std::string name() const override { return name_; }

 protected:
  bool flush(std::string& error) {
    size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t n = write_some(pending_.data() + done, pending_.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        written_ += static_cast<unsigned long long>(n);
        while (!page_ends_.empty() && page_ends_.front() <= written_) {
          last_page_end_ = page_ends_.front();
          page_ends_.pop_front();
        }
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        if (!wait_writable()) {
          error.clear();  // stopped by the user
          pending_.erase(0, done);
          return false;
        }
      } else {
        error = system_message(n < 0 ? errno : EIO);
        pending_.erase(0, done);
        return false;
      }
    }
    pending_.clear();
    return true;
  }
  virtual ssize_t write_some(const char* bytes, size_t n) { return ::write(fd_, bytes, n); }
  // Waits for room to write; false when the job is to stop.
  virtual bool wait_writable() {
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, 1000);
    return true;
  }
  void close_descriptor() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_;
  std::string name_;
  bool page_by_page_;
  std::string pending_;
  unsigned long long written_ = 0;        // bytes of the job that reached the system
  unsigned long long last_page_end_ = 0;  // the end of the last whole page among them
  std::deque<unsigned long long> page_ends_;  // page ends still in pending_
};

class AppendTarget : public DescriptorTarget {
 public:
  AppendTarget(int fd, const std::string& path, long long old_length)
      : DescriptorTarget(fd, path, false), old_length_(old_length) {}
  void abandon() override {
    if (fd_ >= 0 && old_length_ >= 0 &&
        ::ftruncate(fd_, old_length_ + static_cast<off_t>(last_page_end_)) != 0) {
      // The file stays as far as it was written.
    }
    close_descriptor();
  }

 private:
  long long old_length_;  // -1 for a file that cannot be cut back (a FIFO)
};

// SIGPIPE is held back while writing to the command, so that a command that
// ends early gives EPIPE instead of ending the editor. The editor goes on
// reading keys while the command keeps it waiting (it takes no bytes, or
// does not end): the user may stop the job and the command with it.
class PipeTarget : public DescriptorTarget {
 public:
  PipeTarget(int fd, std::string name, pid_t pid, int errors)
      : DescriptorTarget(fd, std::move(name), true), pid_(pid), errors_(errors) {}
  ~PipeTarget() override {
    // A job left unfinished (the program ends): its command goes too.
    close_descriptor();
    if (pid_ > 0) end_print_command(pid_, status_);
    if (errors_ >= 0) ::close(errors_);
  }
  bool write(std::string_view bytes, std::string& error) override {
    return DescriptorTarget::write(bytes, error) || with_command_message(error);
  }
  bool page_end(std::string& error) override {
    return DescriptorTarget::page_end(error) || with_command_message(error);
  }
  bool finish(std::string& error) override {
    if (!flush(error)) return with_command_message(error);
    close_descriptor();
    const int status = reap();
    if (stopped_) {
      error.clear();
      return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = command_failure(status);
    return false;
  }
  void abandon() override {
    close_descriptor();
    if (stopped_ && pid_ > 0) {
      end_print_command(pid_, status_);
      pid_ = 0;
    }
    reap();
  }

 private:
  bool wait_writable() override {
    if (wait_print_input(fd_)) return true;
    stopped_ = true;
    return false;
  }
  ssize_t write_some(const char* bytes, size_t n) override {
    sigset_t pipe_signal, old;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
    const ssize_t written = ::write(fd_, bytes, n);
    const int saved = errno;
    // A write that meets a closed pipe raises the signal, even when it
    // wrote part of its bytes first: take it before it is let through.
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
      const timespec no_wait{0, 0};
      sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return written;
  }
  // The command stopped reading: its own word on why it failed is the
  // message, else the system's.
  bool with_command_message(std::string& error) {
    close_descriptor();
    if (stopped_) {
      end_print_command(pid_, status_);
      pid_ = 0;
      error.clear();
      return false;
    }
    const std::string why = command_failure(reap());
    if (!why.empty()) error = why;
    if (stopped_) error.clear();
    return false;
  }
  int reap() {
    if (pid_ <= 0) return status_;
    if (!wait_print_command(pid_, status_)) stopped_ = true;
    pid_ = 0;
    return status_;
  }
  // The first line of the command's error output, else its exit code.
  std::string command_failure(int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string first;
    if (errors_ >= 0) {
      char buffer[256];
      const ssize_t n = ::pread(errors_, buffer, sizeof buffer, 0);
      if (n > 0) first.assign(buffer, static_cast<size_t>(n));
      first = first.substr(0, first.find('\n'));
    }
    if (!first.empty()) return first;
    if (WIFSIGNALED(status)) return "the command was ended by signal " + std::to_string(WTERMSIG(status));
    return "the command ended with exit code " + std::to_string(WEXITSTATUS(status));
  }

  pid_t pid_;
  int status_ = 0;
  int errors_;  // a nameless file with the command's error output
  bool stopped_ = false;  // the user stopped the job while it waited
};

}  // namespace

std::unique_ptr<PrinterTarget> open_append_target(const std::string& path, std::string& error) {
  const int fd = open_for_job(path, O_APPEND | O_CREAT, error);
  if (fd < 0) return nullptr;
  struct stat st;
  const long long old_length = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
  return std::make_unique<AppendTarget>(fd, path, old_length);
}

std::unique_ptr<PrinterTarget> open_device_target(const std::string& path, std::string& error) {
  const int fd = open_for_job(path, 0, error);
  if (fd < 0) return nullptr;
  return std::make_unique<DescriptorTarget>(fd, path, true);
}

std::unique_ptr<PrinterTarget> open_pipe_target(const std::string& command, const std::string& name,
                                                std::string& error) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    error = system_message(errno);
    return nullptr;
  }
  const int errors = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // The command is the user's own setting, given to the shell as it stands.
  int failed = 0;
  const pid_t pid = start_print_command(command, ends[0], errors, failed);
  ::close(ends[0]);
  if (failed != 0) {
    ::close(ends[1]);
    if (errors >= 0) ::close(errors);
    error = system_message(failed);
    return nullptr;
  }
  // The editor's end does not block: it waits with the keys read (wait_writable).
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<PipeTarget>(ends[1], name, pid, errors);
}

int device_status(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  int status = printer_selected | printer_not_busy;
  struct stat st;
  int port = 0;
  // The parallel-port driver gives the port's status register, whose bits
  // 4 (selected) and 7 (not busy) are those of the BIOS.
  if (::fstat(fd, &st) == 0 && major(st.st_rdev) == parallel_port_major && ::ioctl(fd, LPGETSTATUS, &port) == 0)
    status = port & (printer_selected | printer_not_busy);
  ::close(fd);
  return status;
}

}  // namespace vellux::platform
