// The three hosts. Each factory answers nullptr, with the reason in `error`,
// when its host cannot be opened here.
#pragma once

#include <memory>
#include <string>

#include "platform/host.hh"

namespace vellux::platform {

std::unique_ptr<Host> make_sdl_host(std::string& error);
std::unique_ptr<Host> make_terminal_host(std::string& error);
// The headless host runs the script file named by VELLUX_SCRIPT.
std::unique_ptr<Host> make_headless_host(std::string& error);

// Whether a display server seems to answer (for the choice of host).
bool display_server_available();

}  // namespace vellux::platform
