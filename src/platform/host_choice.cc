/*
 * Picks one host by name, from the environment or by probing the machine, builds it and installs
 * it with set_host only on success, so a failed opening leaves the current host in place.
 */
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/host.hh"
#include "platform/hosts.hh"

namespace vellux::platform {

HostOpening open_host(std::string& error) {
  const char* choice = std::getenv("VELLUX_DISPLAY");
  std::string wanted = choice ? choice : "";
  // An empty VELLUX_DISPLAY counts as unset, so both lead to the probing below.
  const bool chosen_here = wanted.empty();
  // A pipe on either side rules the terminal out as an automatic choice; an explicit "terminal"
  // skips this test.
  const bool on_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
  if (chosen_here) {
    if (std::getenv("VELLUX_SCRIPT"))
      wanted = "headless";
    else if (display_server_available())
      wanted = "sdl";
    else if (on_terminal)
      wanted = "terminal";
    else {
      error = "no display server and no terminal";
      return HostOpening::unavailable;
    }
  }
  std::unique_ptr<Host> h;
  if (wanted == "headless") {
    h = make_headless_host(error);
    if (!h) return HostOpening::invalid;
  } else if (wanted == "sdl") {
    h = make_sdl_host(error);
    // A display that will not open a window leaves the terminal, when the
    // choice was ours to make.
    if (!h && chosen_here && on_terminal) {
      // Kept because the terminal's attempt reuses `error`; if both fail, the caller gets both
      // reasons.
      std::string sdl_error = error;
      h = make_terminal_host(error);
      if (!h) error = sdl_error + "; " + error;
    }
  } else if (wanted == "terminal") {
    h = make_terminal_host(error);
  } else {
    error = "VELLUX_DISPLAY must be sdl, terminal or headless, not \"" + wanted + "\"";
    return HostOpening::invalid;
  }
  if (!h) return HostOpening::unavailable;
  set_host(std::move(h));
  return HostOpening::opened;
}

}  // namespace vellux::platform
