/*
 * Refuses to make a terminal host, with a fixed reason.
 */
#include "platform/hosts.hh"

namespace vellux::platform {

std::unique_ptr<Host> make_terminal_host(std::string& error) {
  error = "the terminal host is not built yet";
  return nullptr;
}

}  // namespace vellux::platform
