/*
 * Turns the text of the printer setting into a kind and a place, then uses these to tell whether a
 * job could start and to open the target that takes its bytes. The raw kinds go on to the append,
 * device and pipe targets, while the three virtual kinds share one adapter around a
 * VirtualPrinter. A good status holds nothing open for the job, so opening can still fail
 * afterwards.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.hh"
#include "platform/printers/raw_targets.hh"
#include "platform/printers/target.hh"
#include "platform/printers/virtual_printer.hh"

namespace vellux::platform {

namespace {

constexpr int ready = printer_selected | printer_not_busy;

// "/tmp/a.prn" gives "/tmp", "/a.prn" gives "/", and a bare "a.prn" gives ".", so the result is
// never empty for a path that has a file name.
std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writable_directory(const std::string& dir) { return is_directory(dir) && ::access(dir.c_str(), W_OK) == 0; }

// A file that can be written, or a new one in a directory that takes it.
bool writable_path(const std::string& path) {
  if (path.empty() || is_directory(path)) return false;
  // An existing file needs write permission itself; its directory matters only when the file has
  // yet to be created.
  if (path_exists(path)) return ::access(path.c_str(), W_OK) == 0;
  return writable_directory(directory_of(path));
}

// The virtual printer as a target: it finds the pages in the bytes itself.
class VirtualTarget : public PrinterTarget {
 public:
  VirtualTarget(const std::string& setting, std::string prefix) : printer_(setting), prefix_(std::move(prefix)) {}
  bool start(std::string& error) { return printer_.start_job(error); }
  bool write(std::string_view bytes, std::string& error) override {
    return printer_.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), error);
  }
  // Needs no flush or mark here, since the printer finds the page ends in the bytes passed to
  // write().
  bool page_end(std::string&) override { return true; }
  bool finish(std::string& error) override { return printer_.finish_job(error); }
  void abandon() override { printer_.abandon_job(); }
  std::string name() const override { return prefix_ + printer_.target(); }
  // A new file in the home directory also carries the "pdf:" prefix, so its path is reported too;
  // a piped PDF leaves no path to report.
  std::string pdf_file() const override { return prefix_ == "pdf:" ? printer_.target() : ""; }

 private:
  VirtualPrinter printer_;
  std::string prefix_;  // "pdf:" before a file, "pdf|" before a command
};

}  // namespace

// The order of the tests decides: a prefix wins over a file of the same name, and an empty value
// counts as unset. stat() follows links, so a link to a character device is a device, while a path
// that does not exist yet becomes a raw file.
PrinterSetting parse_printer_setting(const char* value) {
  PrinterSetting s;
  const std::string text = value ? value : "";
  s.text = text;
  struct stat st;
  if (text.empty()) {
    s.kind = PrinterSetting::virtual_new_file;
    s.where = home_directory();
  } else if (text.rfind("pdf:", 0) == 0) {
    s.kind = PrinterSetting::virtual_file;
    s.where = text.substr(4);
  } else if (text.rfind("pdf|", 0) == 0) {
    s.kind = PrinterSetting::virtual_pipe;
    s.where = text.substr(4);
  } else if (text[0] == '|') {
    s.kind = PrinterSetting::raw_pipe;
    s.where = text.substr(1);
  } else if (::stat(text.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
    s.kind = PrinterSetting::raw_device;
    s.where = text;
  } else {
    s.kind = PrinterSetting::raw_file;
    s.where = text;
  }
  return s;
}

int target_status(const PrinterSetting& s) {
  switch (s.kind) {
    case PrinterSetting::virtual_new_file:
    case PrinterSetting::virtual_file:
    case PrinterSetting::virtual_pipe: {
      std::string ignored;
      // The printer gets the whole setting with its prefix, not `where`.
      return VirtualPrinter(s.text).ready(ignored) ? ready : 0;
    }
    case PrinterSetting::raw_file: return writable_path(s.where) ? ready : 0;
    // Only the shell is checked: whether the command itself works shows when the job runs.
    case PrinterSetting::raw_pipe: return !s.where.empty() && ::access("/bin/sh", X_OK) == 0 ? ready : 0;
    case PrinterSetting::raw_device: return device_status(s.where);
  }
  return 0;
}

std::unique_ptr<PrinterTarget> open_printer_target(const PrinterSetting& s, std::string& error) {
  switch (s.kind) {
    case PrinterSetting::virtual_new_file:
    case PrinterSetting::virtual_file:
    case PrinterSetting::virtual_pipe: {
      auto target = std::make_unique<VirtualTarget>(s.text, s.kind == PrinterSetting::virtual_pipe ? "pdf|" : "pdf:");
      // A failed start destroys the target here, and the caller gets only the message.
      if (!target->start(error)) return nullptr;
      return target;
    }
    case PrinterSetting::raw_device: return open_device_target(s.where, error);
    case PrinterSetting::raw_pipe: return open_pipe_target(s.where, "|" + s.where, error);
    case PrinterSetting::raw_file: return open_append_target(s.where, error);
  }
  return nullptr;
}

}  // namespace vellux::platform
