// The raw printer targets: a file the bytes are appended to, a character
// device, and a command that reads the bytes on its standard input.
#pragma once

#include <memory>
#include <string>

#include "platform/printers/target.hh"

namespace vellux::platform {

// Appended to `path` (created when missing); a failure cuts the file back to
// the end of the last whole page of the job.
std::unique_ptr<PrinterTarget> open_append_target(const std::string& path, std::string& error);
// A character device, sent to page by page.
std::unique_ptr<PrinterTarget> open_device_target(const std::string& path, std::string& error);
// `/bin/sh -c command` with the bytes on its standard input, page by page;
// its output is discarded and the first line of its error output, if it
// fails, becomes the message.
std::unique_ptr<PrinterTarget> open_pipe_target(const std::string& command, const std::string& name,
                                                std::string& error);

// A character device's status bits: from the parallel-port driver where it
// answers, else both when the device opens for writing without blocking.
int device_status(const std::string& path);

}  // namespace vellux::platform
