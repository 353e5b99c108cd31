#include <cstdlib>

#include "platform/hosts.hh"

namespace vellux::platform {

bool display_server_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

std::unique_ptr<Host> make_sdl_host(std::string& error) {
  error = "the SDL window is not built yet";
  return nullptr;
}

}  // namespace vellux::platform
