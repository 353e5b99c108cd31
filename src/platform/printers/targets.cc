#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.hh"
#include "platform/printers/raw_targets.hh"
#include "platform/printers/target.hh"

namespace vellux::platform {

namespace {

constexpr int ready = printer_selected | printer_not_busy;

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writable_directory(const std::string& dir) { return is_directory(dir) && ::access(dir.c_str(), W_OK) == 0; }

// A file that can be written, or a new one in a directory that takes it.
bool writable_path(const std::string& path) {
  if (path.empty() || is_directory(path)) return false;
  if (path_exists(path)) return ::access(path.c_str(), W_OK) == 0;
  return writable_directory(directory_of(path));
}

// The first vellux-print-N.pdf that does not exist yet.
std::string new_pdf_name(const std::string& dir) {
  for (int n = 1;; ++n) {
    std::string path = dir + "vellux-print-" + std::to_string(n) + ".pdf";
    if (!path_exists(path)) return path;
  }
}

// The virtual printer in front of a sink that takes the PDF.
std::unique_ptr<PrinterTarget> virtual_printer(std::unique_ptr<PrinterTarget> pdf_out) {
  // Until the interpreter is here, the sink takes the printer's own bytes.
  return pdf_out;
}

}  // namespace

PrinterSetting parse_printer_setting(const char* value) {
  PrinterSetting s;
  const std::string text = value ? value : "";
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
    case PrinterSetting::virtual_new_file: return !s.where.empty() && writable_directory(s.where) ? ready : 0;
    case PrinterSetting::virtual_file:
    case PrinterSetting::raw_file: return writable_path(s.where) ? ready : 0;
    case PrinterSetting::virtual_pipe:
    case PrinterSetting::raw_pipe: return !s.where.empty() && ::access("/bin/sh", X_OK) == 0 ? ready : 0;
    case PrinterSetting::raw_device: return device_status(s.where);
  }
  return 0;
}

std::unique_ptr<PrinterTarget> open_printer_target(const PrinterSetting& s, std::string& error) {
  switch (s.kind) {
    case PrinterSetting::virtual_new_file: {
      const std::string path = new_pdf_name(s.where);
      auto sink = open_replace_target(path, "pdf:" + path, error);
      return sink ? virtual_printer(std::move(sink)) : nullptr;
    }
    case PrinterSetting::virtual_file: {
      auto sink = open_replace_target(s.where, "pdf:" + s.where, error);
      return sink ? virtual_printer(std::move(sink)) : nullptr;
    }
    case PrinterSetting::virtual_pipe: {
      auto sink = open_pipe_target(s.where, "pdf|" + s.where, error);
      return sink ? virtual_printer(std::move(sink)) : nullptr;
    }
    case PrinterSetting::raw_device: return open_device_target(s.where, error);
    case PrinterSetting::raw_pipe: return open_pipe_target(s.where, "|" + s.where, error);
    case PrinterSetting::raw_file: return open_append_target(s.where, error);
  }
  return nullptr;
}

}  // namespace vellux::platform
