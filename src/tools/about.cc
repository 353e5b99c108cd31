#include "tools/about.hh"

#include "platform/input.hh"

namespace vellux {

// Until the panel is drawn, the box only waits for the key or button that
// closes it, so that start-up already reads as it will.
void show_about_box() {
  for (;;) {
    if (platform::read_key_nowait()) break;
    if (platform::read_mouse().buttons) break;
  }
  while (platform::read_mouse().buttons) {
  }
}

}  // namespace vellux
