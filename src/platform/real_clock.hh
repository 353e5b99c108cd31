// The system clock for the hosts that run in real time (SDL, terminal).
#pragma once

#include <cstdint>

#include "platform/host.hh"

namespace vellux::platform {

// Timer ticks since local midnight, 18.2 a second.
int64_t real_ticks();
DateTime real_now();
// Milliseconds of `ticks` timer ticks.
int ticks_to_ms(int ticks);

}  // namespace vellux::platform
