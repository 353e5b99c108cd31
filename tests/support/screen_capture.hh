// Pictures of the screen taken while a dialog or a menu waits for input: the
// script line `capture_step` takes one at that point of the script, and
// show_capture puts one back on the screen so that the readers of
// test_support.hh can look at it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/hosts/headless/host.hh"
#include "platform/screen.hh"
#include "support/test_support.hh"

namespace vellux::test {

inline constexpr const char* capture_step = "state /dev/null\n";

inline std::vector<std::vector<unsigned char>>& captures() {
  static std::vector<std::vector<unsigned char>> taken;
  return taken;
}

inline std::string capture_screen() {
  captures().push_back(screen_pixels());
  return "{}";
}

inline void start_capturing() {
  captures().clear();
  platform::set_state_writer(capture_screen);
}

inline void show_capture(size_t index) {
  std::memcpy(platform::screen.pixels, captures().at(index).data(), sizeof platform::screen.pixels);
}

// Text drawn in bold (each glyph row or-ed with itself one pixel right).
inline std::string bold_text_at(int x, int y_bottom, int length, int fg, int height = 16) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    int found = -1;
    for (int n = -1; n < 256 && found < 0; ++n) {
      const int code = n < 0 ? ' ' : n;  // the blank first
      const unsigned char* g = platform::glyph(height, static_cast<unsigned char>(code));
      bool same = true;
      for (int r = 0; r < height && same; ++r) {
        const unsigned bits = g[r] | g[r] >> 1;
        for (int b = 0; b < 8 && same; ++b)
          same = ((bits & (0x80u >> b)) != 0) == (pixel(x + i * 8 + b, y_bottom - height + 1 + r) == fg);
      }
      if (same) found = code;
    }
    out += static_cast<char>(found < 0 ? '?' : found);
  }
  return out;
}

}  // namespace vellux::test
