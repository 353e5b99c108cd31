// A fresh editor on the headless host, for the benchmarks.
#pragma once

#include <cstdint>

namespace vellux::bench {

// initialise() with room for at least `lines` lines.
void fresh_editor(int32_t lines);

}  // namespace vellux::bench
