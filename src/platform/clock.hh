// The timer (18.2 ticks a second), the date and the time of day.
#pragma once

#include <cstdint>

#include "platform/host.hh"

namespace vellux::platform {

constexpr double ticks_per_second = 18.2065;

int64_t timer_ticks();
void wait_ticks(int ticks);
DateTime date_time_now();

}  // namespace vellux::platform
