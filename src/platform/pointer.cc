/*
 * Passes pointer shape and visibility to the host, logging the shapes; a mouse is present exactly
 * when a host is.
 */
#include "platform/pointer.hh"

#include "platform/host.hh"
#include "platform/log.hh"

namespace vellux::platform {

bool mouse_present() { return has_host(); }

void set_pointer_shape(int shape) {
  log_event("pointer", {{"shape", shape}});
  host().set_pointer(shape);
}

void show_pointer() { host().show_pointer(true); }
void hide_pointer() { host().show_pointer(false); }

}  // namespace vellux::platform
