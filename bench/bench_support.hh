// A fresh editor on the headless host, for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace vellux::bench {

// initialise() with room for at least `lines` lines.
void fresh_editor(int32_t lines);

// A field of /proc/self/status ("VmHWM:", "VmRSS:") in bytes; -1 when absent.
long long status_bytes(const std::string& field);

}  // namespace vellux::bench
