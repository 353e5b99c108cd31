/*
 * Turns a stream of printer bytes into a PDF that goes to a numbered file, a named file or a pipe
 * into a command. A job opens its descriptor first, then each write feeds the interpreter and
 * passes completed pages to the PDF writer on that descriptor. Ending the job completes the PDF,
 * closes the descriptor and, for a command, waits for it. A drawing or writing failure is held in
 * error_, which makes later writes fail and is reported again at the end. The job's bytes are kept
 * beside the pages so that a damaged file can be rebuilt by interpreting them again.
 */
#include "platform/printers/virtual_printer.hh"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "platform/files.hh"
#include "platform/printers/page_drawing.hh"
#include "platform/printers/print_command.hh"


namespace vellux::platform {

namespace {

constexpr std::string_view file_prefix = "pdf:";
constexpr std::string_view command_prefix = "pdf|";
constexpr const char* shell = "/bin/sh";
constexpr int most_numbered_files = 1000000;

// "out.pdf" gives ".", "/out.pdf" gives "/" and "/tmp/out.pdf" gives "/tmp", so the result can
// always be handed to access().
std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string message(const std::string& what, int error_number) {
  return what + ": " + std::strerror(error_number);
}

}  // namespace

bool is_virtual_printer_setting(std::string_view setting) {
  return setting.empty() || setting.substr(0, 4) == file_prefix ||
         setting.substr(0, 4) == command_prefix;
}

VirtualPrinter::VirtualPrinter(std::string setting) {
  std::string_view s = setting;
  if (s.substr(0, 4) == file_prefix) {
    kind_ = Kind::file;
    where_ = setting.substr(4);
  } else if (s.substr(0, 4) == command_prefix) {
    kind_ = Kind::command;
    where_ = setting.substr(4);
  }
  // For numbered files this is only a first guess; open_file() replaces it with the path really
  // created. The home directory is joined without a slash, so it has to end in one.
  target_ = kind_ == Kind::numbered_file ? home_directory() + "vellux-print-1.pdf" : where_;
}

VirtualPrinter::~VirtualPrinter() {
  // Nobody is left to take the message, so it is dropped. For a command this may wait until it
  // ends.
  std::string ignored;
  if (job_) finish_job(ignored);
}

bool VirtualPrinter::ready(std::string& error) const {
  if (!page_drawing_ready(error)) return false;
  switch (kind_) {
    case Kind::numbered_file: {
      std::string home = home_directory();
      if (home.empty()) {
        error = "no home directory for the printed pages";
        return false;
      }
      // Creating a file needs both write and search permission on its directory.
      if (access(home.c_str(), W_OK | X_OK) != 0) {
        error = message(home, errno);
        return false;
      }
      return true;
    }
    case Kind::file:
      if (where_.empty()) {
        error = "no file named for the printed pages";
        return false;
      }
      if (is_directory(where_)) {
        error = message(where_, EISDIR);
        return false;
      }
      // An existing file must be writable itself; a new one depends on its directory instead.
      if (path_exists(where_) ? access(where_.c_str(), W_OK) != 0
                              : access(directory_of(where_).c_str(), W_OK | X_OK) != 0) {
        error = message(where_, errno);
        return false;
      }
      return true;
    case Kind::command:
      if (where_.empty()) {
        error = "no command named for the printed pages";
        return false;
      }
      if (access(shell, X_OK) != 0) {
        error = message(shell, errno);
        return false;
      }
      return true;
  }
  return false;
}

bool VirtualPrinter::open_file(const std::string& path, int flags, std::string& error) {
  // A pipe without a reader fails at once instead of holding the editor;
  // the job itself writes blocking.
  fd_ = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  if (fd_ < 0) {
    error = message(path, errno);
    return false;
  }
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  struct stat st;
  if (fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    error = message(path, EISDIR);
    return false;
  }
  target_ = path;
  return true;
}

bool VirtualPrinter::start_command(std::string& error) {
  int pipe_ends[2];
  // Close-on-exec keeps the write end out of the command, which would otherwise hold its own input
  // open and never see the end of it.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
    error = message(where_, errno);
    return false;
  }
  // The command's own messages are kept for the error text; what it writes
  // to standard output would land on the editor's screen and is dropped.
  child_errors_ = memfd_create("vellux-print-errors", MFD_CLOEXEC);
  int failed = 0;
  // Once the command has the read end, the editor's copy is closed, so that writing fails when the
  // command goes away instead of filling a pipe nobody reads.
  pid_t pid = start_print_command(where_, pipe_ends[0], child_errors_, failed);
  ::close(pipe_ends[0]);
  if (failed != 0) {
    ::close(pipe_ends[1]);
    if (child_errors_ >= 0) ::close(child_errors_);
    child_errors_ = -1;
    error = message(where_, failed);
    return false;
  }
  child_ = pid;
  fd_ = pipe_ends[1];
  target_ = where_;
  return true;
}

bool VirtualPrinter::start_job(std::string& error) {
  if (job_) {
    std::string ignored;
    finish_job(ignored);
  }
  error_.clear();
  // Without the drawing libraries nothing is opened: a file named for the
  // pages keeps what it holds.
  if (!page_drawing_ready(error)) return false;
  bool opened = false;
  switch (kind_) {
    case Kind::numbered_file: {
      std::string home = home_directory();
      if (home.empty()) {
        error = "no home directory for the printed pages";
        return false;
      }
      for (int n = 1; n <= most_numbered_files && !opened; ++n) {
        std::string path = home + "vellux-print-" + std::to_string(n) + ".pdf";
        // O_EXCL makes the test for a free name and its creation one step, so two editors cannot
        // take the same number. Only EEXIST moves on to the next N; other errors end the search.
        opened = open_file(path, O_CREAT | O_EXCL, error);
        if (!opened && errno != EEXIST) return false;
      }
      if (!opened) return false;
      break;
    }
    case Kind::file:
      if (where_.empty()) {
        error = "no file named for the printed pages";
        return false;
      }
      opened = open_file(where_, O_CREAT | O_TRUNC, error);
      break;
    case Kind::command:
      opened = where_.empty() ? (error = "no command named for the printed pages", false)
                              : start_command(error);
      break;
  }
  if (!opened) return false;
  interpreter_ = EscpInterpreter();
  bytes_.clear();
  pdf_ = std::make_unique<PdfPages>(fd_);
  drawn_ = 0;
  pages_ = 0;
  // Set last, so a start that fails on the way leaves no job open.
  job_ = true;
  return true;
}

void VirtualPrinter::fail(int error_number) {
  // The first failure is the one kept, since later ones tend to follow from it. An error number of
  // 0 is shown as EIO.
  if (error_.empty()) error_ = message(target_, error_number ? error_number : EIO);
}

bool VirtualPrinter::draw_finished_pages() {
  // Drawn pages are let go: a job keeps its bytes, not its pages.
  for (const EscpPage& page : interpreter_.take_pages()) {
    // After a failure the remaining pages are dropped here; mend_file() can make them again from
    // bytes_.
    if (!error_.empty()) break;
    if (!pdf_->add(page)) {
      fail(pdf_->error_number());
      break;
    }
    ++drawn_;
  }
  return error_.empty();
}

bool VirtualPrinter::write(const unsigned char* bytes, size_t n, std::string& error) {
  if (!job_) {
    error = "no print job is open";
    return false;
  }
  if (error_.empty()) {
    bytes_.append(reinterpret_cast<const char*>(bytes), n);
    interpreter_.feed(bytes, n);
    draw_finished_pages();
  }
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  return true;
}

void VirtualPrinter::mend_file(bool keep_partial_page) {
  // The file holds whole pages and no trailer: it is written again, from
  // the job's bytes, with as many of those pages as fit, fewer each time
  // writing fails.
  size_t keep = static_cast<size_t>(pdf_->pages());
  pdf_.reset();
  while (keep > 0) {
    // Truncating does not move the file offset, so without the seek the new PDF would start after
    // a run of zero bytes. Output that cannot be truncated or rewound, such as a pipe, ends the
    // attempt.
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) break;
    PdfPages again(fd_);
    EscpInterpreter printer;
    size_t added = 0;
    bool ok = true;
    auto add = [&] {
      for (const EscpPage& page : printer.take_pages()) {
        if (!ok || added >= keep) break;
        ok = again.add(page);
        if (ok) ++added;
      }
    };
    const size_t chunk = 1 << 16;
    // Feeding stops as soon as enough pages exist. For 150000 bytes the chunks start at 0, 65536
    // and 131072, the last one holding 18928 bytes.
    for (size_t at = 0; ok && added < keep && at < bytes_.size(); at += chunk) {
      printer.feed(std::string_view(bytes_).substr(at, chunk));
      add();
    }
    // The last, incomplete page is forced out only when all the bytes were replayed and a page is
    // still wanted.
    if (ok && added < keep && keep_partial_page) {
      printer.finish();
      add();
    }
    if (ok && again.finish()) {
      pages_ = static_cast<int>(added);
      return;
    }
    // From 5 pages the tries are 5, 2 and 1, then the loop ends.
    keep /= 2;
  }
  // Not one page fits: no broken file is left behind.
  pages_ = 0;
  // The name is removed only if truncating worked, so a device or named pipe given as PATH is not
  // deleted.
  if (ftruncate(fd_, 0) == 0) unlink(target_.c_str());
}

bool VirtualPrinter::end_command() {
  int status = 0;
  // The keys are read meanwhile: the user may stop a command that does not end.
  const bool going_on = wait_print_command(child_, status);
  const pid_t got = going_on ? child_ : -1;
  child_ = -1;
  std::string said;
  if (child_errors_ >= 0) {
    char buffer[512];
    // Reads from offset 0 whatever the command's writes did to the shared offset. At most 512
    // bytes are taken, and only the first line is shown.
    ssize_t n = pread(child_errors_, buffer, sizeof buffer, 0);
    if (n > 0) said.assign(buffer, static_cast<size_t>(n));
    ::close(child_errors_);
    child_errors_ = -1;
    size_t end = said.find('\n');
    if (end != std::string::npos) said.resize(end);
  }
  // Without an exit status there is nothing to judge, and error_ stays as it was.
  if (got < 0) return true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // The command's own failure explains a broken pipe better than the pipe does.
  std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                      : "ended by signal " + std::to_string(WTERMSIG(status));
  // Command "lp" with the message "no printer" and status 1 gives "lp: no printer (exit status
  // 1)"; a silent one gives "lp: exit status 1".
  error_ = where_ + ": " + (said.empty() ? how : said + " (" + how + ")");
  return false;
}

bool VirtualPrinter::finish_job(std::string& error) { return end_job(true, error); }

void VirtualPrinter::abandon_job() {
  std::string ignored;
  end_job(false, ignored);
}

bool VirtualPrinter::end_job(bool keep_partial_page, std::string& error) {
  // Ending a job twice is harmless: the second call repeats the last result.
  if (!job_) {
    error = error_;
    return error_.empty();
  }
  job_ = false;
  if (keep_partial_page) interpreter_.finish();
  if (draw_finished_pages()) {
    if (pdf_->finish())
      pages_ = pdf_->pages();
    else
      fail(pdf_->error_number());
  }
  // Mending needs the PDF's page count, the bytes and the open descriptor, so it comes before they
  // are released.
  if (!error_.empty() && kind_ != Kind::command) mend_file(keep_partial_page);
  pdf_.reset();
  bytes_.clear();
  bytes_.shrink_to_fit();
  // Some write errors show only at close, so its result counts too.
  if (::close(fd_) != 0 && error_.empty()) fail(errno);
  fd_ = -1;
  // Comes after the close, because the command sees the end of its input only then; waiting
  // earlier could last forever.
  if (kind_ == Kind::command) end_command();
  error = error_;
  return error_.empty();
}

int VirtualPrinter::pages() const {
  return job_ ? static_cast<int>(drawn_) + interpreter_.page_count() : pages_;
}

}  // namespace vellux::platform
