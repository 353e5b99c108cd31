/*
 * Passes tick counts, waits and the date on to host(); non-positive waits return at once.
 */
#include "platform/clock.hh"

namespace vellux::platform {

int64_t timer_ticks() { return host().ticks(); }

void wait_ticks(int ticks) {
  if (ticks > 0) host().wait_ticks(ticks);
}

DateTime date_time_now() { return host().now(); }

}  // namespace vellux::platform
