/*
 * Reads the system's wall clock in local time and converts timer ticks to milliseconds.
 */
#include "platform/real_clock.hh"

#include <sys/time.h>

#include <ctime>

#include "platform/clock.hh"

namespace vellux::platform {

// The count starts again at midnight, so a later reading can be smaller.
int64_t real_ticks() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  std::tm local;
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  double day = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + tv.tv_usec / 1e6;
  return static_cast<int64_t>(day * ticks_per_second);
}

DateTime real_now() {
  time_t secs = std::time(nullptr);
  std::tm t;
  localtime_r(&secs, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Adding 0.5 rounds to nearest: 54.9 ms becomes 55.
int ticks_to_ms(int ticks) { return static_cast<int>(ticks * 1000.0 / ticks_per_second + 0.5); }

}  // namespace vellux::platform
