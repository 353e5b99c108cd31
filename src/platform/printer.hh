// The printer port: the status of printers 0..3 and one job at a time on
// printer 0, whose bytes go to the target VELLUX_PRINTER names (see
// printers/target.hh). Only printer 0 exists; 1..3 answer "not selected".
#pragma once

#include <string>
#include <string_view>

namespace vellux::platform {

// The status bits of the BIOS printer service.
constexpr int printer_selected = 0x10;
constexpr int printer_not_busy = 0x80;

// The status byte of printer `number`.
int printer_status(int number);

// A job on printer 0. Each call but the last returns false with the system's
// message in `error`; after a failure the job must be ended by
// printer_fail_job, which keeps what is complete up to the last page end.
bool printer_begin_job(std::string& error);
bool printer_send(std::string_view bytes, std::string& error);
bool printer_page_end(std::string& error);
bool printer_end_job(std::string& error);
void printer_fail_job(const std::string& error);

// While a job waits for its target (a print command that takes no bytes or
// has not ended), the editor's `keep_waiting` is called about every 50 ms:
// it reads the keys, and false stops the job. A call stopped so fails with
// an empty message. Without one set, a job waits as long as it takes.
void set_printer_wait(bool (*keep_waiting)());
bool printer_keep_waiting();

}  // namespace vellux::platform
