// A screenshot of the real program read back, and the text on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellux::test {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3
  uint32_t at(int x, int y) const;  // 0xRRGGBB
};

Picture read_png(const std::string& path);
// The text drawn in colour `rgb` (0xRRGGBB) at (x, y_bottom) in the 16-pixel
// font, each 8-pixel cell matched against the glyphs; '?' where none matches.
std::string picture_text(const Picture& p, int x, int y_bottom, int length, uint32_t rgb);

}  // namespace vellux::test
