// The virtual printer as a printer target: the printer bytes of a job are
// interpreted as ESC/P and the pages written as a PDF, to a file or into a
// command of the user's.
//
//   ""             each job a new ~/vellux-print-N.pdf (the first free N)
//   "pdf:PATH"     each job written to PATH, replacing it
//   "pdf|COMMAND"  the PDF piped to /bin/sh -c COMMAND (for example "lp")
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printers/escp.hh"

namespace vellux::platform {

class PdfPages;

// True for the settings of VELLUX_PRINTER that the virtual printer serves.
bool is_virtual_printer_setting(std::string_view setting);

class VirtualPrinter {
 public:
  explicit VirtualPrinter(std::string setting);
  ~VirtualPrinter();  // a job still open is finished
  VirtualPrinter(const VirtualPrinter&) = delete;
  VirtualPrinter& operator=(const VirtualPrinter&) = delete;

  // Whether a job could start now (the pages can be drawn, the output
  // opened); changes nothing.
  bool ready(std::string& error) const;
  // Opens the output of a new job (a job still open is finished first);
  // false with the system's message when it cannot be opened.
  bool start_job(std::string& error);
  // The job's printer bytes, in any split. Pages are written as they are
  // completed; false with the message once the output has failed.
  bool write(const unsigned char* bytes, size_t n, std::string& error);
  // Ends the job: the last page, the PDF closed, a command waited for.
  // When writing failed, a file is mended to hold every whole page that
  // was printed before the failure (or removed when not one page fits).
  bool finish_job(std::string& error);
  // Ends a job that failed elsewhere: the PDF holds the pages completed so
  // far, the page in progress is dropped.
  void abandon_job();

  // The pages of the running or the last job.
  int pages() const;
  // The PDF's path, or the command.
  const std::string& target() const { return target_; }

 private:
  enum class Kind { numbered_file, file, command };
  bool open_file(const std::string& path, int flags, std::string& error);
  bool start_command(std::string& error);
  bool draw_finished_pages();
  void fail(int error_number);
  void mend_file(bool keep_partial_page);
  bool end_command();
  bool end_job(bool keep_partial_page, std::string& error);

  Kind kind_ = Kind::numbered_file;
  std::string where_;   // PATH or COMMAND
  std::string target_;  // the path of the job's file, or the command
  bool job_ = false;
  int fd_ = -1;
  pid_t child_ = -1;
  int child_errors_ = -1;  // the command's standard error, kept for the message
  EscpInterpreter interpreter_;
  std::unique_ptr<PdfPages> pdf_;
  std::string bytes_;  // the job so far, to write its pages again after a failure
  size_t drawn_ = 0;   // pages handed to the PDF
  int pages_ = 0;
  std::string error_;
};

}  // namespace vellux::platform
