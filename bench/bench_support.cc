/*
 * Sets the editor up at a chosen size by putting the byte figure in VELLUX_MEMORY before
 * initialise() runs, and keeps a host already set.
 */
#include "bench/bench_support.hh"

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/startup.hh"
#include "platform/dos.hh"
#include "platform/hosts/headless/host.hh"
#include "platform/screen.hh"
#include "text/buffer.hh"

namespace vellux::bench {

void fresh_editor(int32_t lines) {
  std::string error;
  if (!platform::has_host()) platform::set_host(platform::make_script_host("", "bench", error));
  // Multiplies before dividing, in 64 bits: 10 lines give 12 * 82 * 10 / 9 + 328 = 1421 bytes.
  long long bytes = (static_cast<long long>(lines) + 2) * 82 * 10 / 9 + 82 * 4;
  setenv("VELLUX_MEMORY", std::to_string(bytes).c_str(), 1);
  platform::select_video_mode(platform::mode_graphics);
  initialise();
}

long long status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      long long kib = 0;
      status >> kib;
      return kib * 1024;
    }
    // Drops the rest of the line so the next word read is a key.
    status.ignore(1 << 16, '\n');
  }
  return -1;
}

}  // namespace vellux::bench
