/*
 * Runs one print job at a time through a target chosen from the environment, counting bytes and
 * pages as they are sent. The shared job is open while it holds a target; ending or failing it
 * writes one log line and clears it.
 */
#include "platform/printer.hh"

#include <cstdlib>
#include <memory>

#include "platform/desktop.hh"
#include "platform/log.hh"
#include "platform/printers/target.hh"

namespace vellux::platform {

namespace {

struct Job {
  std::unique_ptr<PrinterTarget> target;
  long long bytes = 0;
  long long pages = 0;
};
Job job;
bool (*wait_handler)() = nullptr;

PrinterSetting current_setting() { return parse_printer_setting(std::getenv("VELLUX_PRINTER")); }

// Reads the target's name before the reset destroys it, so callers must take what they need from
// the target first.
void log_job(const std::string& error) {
  log_event("print", {{"target", job.target->name()}, {"bytes", job.bytes}, {"pages", job.pages}, {"error", error}});
  job = Job{};
}

}  // namespace

int printer_status(int number) {
  if (number != 0) return 0;
  return target_status(current_setting());
}

bool printer_begin_job(std::string& error) {
  job = Job{};
  job.target = open_printer_target(current_setting(), error);
  return job.target != nullptr;
}

bool printer_send(std::string_view bytes, std::string& error) {
  if (!job.target) return false;
  // Counted before the write, so the log includes bytes whose write failed.
  job.bytes += static_cast<long long>(bytes.size());
  return job.target->write(bytes, error);
}

bool printer_page_end(std::string& error) {
  if (!job.target) return false;
  ++job.pages;
  return job.target->page_end(error);
}

bool printer_end_job(std::string& error) {
  if (!job.target) return false;
  const bool ok = job.target->finish(error);
  if (!ok) job.target->abandon();
  const std::string pdf = ok ? job.target->pdf_file() : "";
  log_job(ok ? "" : error);
  if (!pdf.empty()) announce_printed(pdf);
  return ok;
}

void printer_fail_job(const std::string& error) {
  // A failed printer_end_job has already abandoned and cleared the job, so a call after it does
  // nothing.
  if (!job.target) return;
  job.target->abandon();
  log_job(error);
}

void set_printer_wait(bool (*keep_waiting)()) { wait_handler = keep_waiting; }
bool printer_keep_waiting() { return !wait_handler || wait_handler(); }

}  // namespace vellux::platform
