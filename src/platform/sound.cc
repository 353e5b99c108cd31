/*
 * Logs a sound request with its arguments, then passes it unchanged to the host.
 */
#include "platform/sound.hh"

#include "platform/host.hh"
#include "platform/log.hh"

namespace vellux::platform {

void bell() {
  log_event("bell", {});
  host().bell();
}

void tone(int hz, int ticks) {
  log_event("tone", {{"hz", hz}, {"ticks", ticks}});
  host().tone(hz, ticks);
}

}  // namespace vellux::platform
