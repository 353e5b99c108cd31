// A window whose X server goes away: libX11 reports the lost connection to
// its I/O error handler and ends the process when that returns, so the
// handler saves the text and ends the program itself. Kept apart from the
// rest of the host: the X headers define names such as None and Window.
#include <SDL_syswm.h>

#include <csignal>
#include <cstdio>

#include "platform/hosts/sdl/host.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

// Looked up as the host's other SDL functions are (library.hh); libX11 is
// the one SDL's X11 driver has loaded already.
decltype(&::SDL_GetWindowWMInfo) SDL_GetWindowWMInfo = nullptr;
decltype(&::XSetIOErrorHandler) XSetIOErrorHandler = nullptr;

extern "C" int on_display_lost(Display* display) {
  // A program asked to end shuts a stuck connection down itself.
  if (!termination_signal())
    std::fprintf(stderr, "vellux: the connection to the display %s was lost\n", DisplayString(display));
  end_at_once(SIGHUP);  // as for a terminal that is gone
}

}  // namespace

bool watch_x_display(SDL_Window* window, std::string& error) {
  if (!SDL_GetWindowWMInfo && !sdl_library().find("SDL_GetWindowWMInfo", SDL_GetWindowWMInfo, error)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  if (!XSetIOErrorHandler) {
    static SharedLibrary x11("libX11.so.6");
    if (!x11.open(error) || !x11.find("XSetIOErrorHandler", XSetIOErrorHandler, error)) return false;
  }
  XSetIOErrorHandler(on_display_lost);
  // A server that answers no more (stopped, or out of reach) leaves its calls
  // waiting: a signal to end shuts the connection down.
  set_stuck_connection(ConnectionNumber(info.info.x11.display));
  return true;
}

}  // namespace vellux::platform
