// The terminal host on any terminal device (make_terminal_host takes
// standard input and output): a pseudo-terminal in the tests.
#pragma once

#include <memory>
#include <string>

#include "platform/host.hh"

namespace vellux::platform {

// Reads keys and the mouse from `in_fd`, shows the screen on `out_fd`;
// nullptr, with the reason, when they are no terminal. One at a time.
std::unique_ptr<Host> make_terminal_host_on(int in_fd, int out_fd, std::string& error);

}  // namespace vellux::platform
