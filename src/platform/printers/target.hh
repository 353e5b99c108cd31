// Where the bytes of a print job go: a printer target, chosen by the
// VELLUX_PRINTER setting. One object a job: write() any number of times,
// page_end() after each whole page, then finish() or, after a failure,
// abandon().
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/printer.hh"

namespace vellux::platform {

class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  // The next bytes of the job; false with the system's message in `error`.
  virtual bool write(std::string_view bytes, std::string& error) = 0;
  // The bytes so far end a whole page.
  virtual bool page_end(std::string& error) = 0;
  // The job is over (complete, or stopped by the user): deliver what it sent.
  virtual bool finish(std::string& error) = 0;
  // The job failed midway: keep what is complete up to the last page end.
  virtual void abandon() = 0;
  // The target as the log names it ("/dev/usb/lp0", "|lp -o raw", "pdf:/tmp/a.pdf").
  virtual std::string name() const = 0;
  // The PDF file a finished job was written to; empty for the other targets.
  virtual std::string pdf_file() const { return ""; }
};

// The VELLUX_PRINTER setting taken apart.
struct PrinterSetting {
  enum Kind {
    virtual_new_file,  // unset: the virtual printer, a new vellux-print-N.pdf in `where` (the home directory)
    virtual_file,      // "pdf:PATH": the virtual printer, PATH replaced
    virtual_pipe,      // "pdf|COMMAND": the virtual printer, the PDF piped to COMMAND
    raw_device,        // a character device: the raw bytes
    raw_pipe,          // "|COMMAND": the raw bytes piped to COMMAND
    raw_file,          // any other path: the raw bytes appended
  };
  Kind kind = virtual_new_file;
  std::string where;  // the path, the command or the directory
  std::string text;   // the setting as given ("" when unset)
};

// `value` is the setting's text, nullptr when it is not set.
PrinterSetting parse_printer_setting(const char* value);

// The status of the target (printer_selected, printer_not_busy): both bits
// when a job could start on it now.
int target_status(const PrinterSetting& setting);

// Opens the target for one job; nullptr with the system's message in `error`.
std::unique_ptr<PrinterTarget> open_printer_target(const PrinterSetting& setting, std::string& error);

}  // namespace vellux::platform
