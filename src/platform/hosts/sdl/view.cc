/*
 * Places the VGA picture in the window, maps window pixels back to VGA pixels and converts the
 * screen's colours. The rectangle from fit_picture is what output_to_vga inverts; its sides are at
 * least 1, so the division there holds even for an empty window. screen_to_argb reads the global
 * screen and palette afresh on each call.
 */
#include "platform/hosts/sdl/view.hh"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/png.hh"
#include "platform/screen.hh"

namespace vellux::platform {

PictureRect fit_picture(int output_w, int output_h) {
  int w, h;
  if (output_w >= screen_width && output_h >= screen_height) {
    // The tighter side decides: 1500 x 1000 gives min(2, 2) = 2, a picture of 1280 x 960 at (110,
    // 20).
    int scale = std::min(output_w / screen_width, output_h / screen_height);
    w = screen_width * scale;
    h = screen_height * scale;
  } else if (output_w * screen_height <= output_h * screen_width) {
    // The width is the tighter side: 320 x 400 gives 320 x 240, with 80 rows free above.
    w = std::max(output_w, 1);
    h = std::max(w * screen_height / screen_width, 1);
  } else {
    h = std::max(output_h, 1);
    w = std::max(h * screen_width / screen_height, 1);
  }
  return {(output_w - w) / 2, (output_h - h) / 2, w, h};
}

namespace {
// Division rounding towards minus infinity, so that points left of or above
// the picture give negative pixels.
int floor_div(long long a, long long b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
}  // namespace

void output_to_vga(const PictureRect& picture, int px, int py, int& x, int& y) {
  x = floor_div(static_cast<long long>(px - picture.x) * screen_width, picture.w);
  y = floor_div(static_cast<long long>(py - picture.y) * screen_height, picture.h);
}

int initial_scale(int usable_w, int usable_h, int frame_w, int frame_h) {
  const int w = usable_w - std::max(frame_w, 0), h = usable_h - std::max(frame_h, 0);
  return std::max(std::min(w / screen_width, h / screen_height), 1);
}

void screen_to_argb(uint8_t* out, int pitch) {
  uint32_t colour[16];
  for (int i = 0; i < 16; ++i) {
    uint8_t r, g, b;
    dac_rgb8(i, r, g, b);
    colour[i] = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
  }
  if (screen.mode == mode_text) {
    // Kept between calls to save allocating it for each frame, so calls must not overlap.
    static std::vector<unsigned char> rgb(static_cast<size_t>(screen_width) * screen_height * 3);
    screen_rgb(rgb.data());
    for (int y = 0; y < screen_height; ++y) {
      uint32_t row[screen_width];
      const unsigned char* in = rgb.data() + static_cast<size_t>(y) * screen_width * 3;
      for (int x = 0; x < screen_width; ++x, in += 3)
        row[x] = 0xFF000000u | static_cast<uint32_t>(in[0]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[2];
      std::memcpy(out + static_cast<size_t>(y) * pitch, row, sizeof row);
    }
    return;
  }
  for (int y = 0; y < screen_height; ++y) {
    uint32_t row[screen_width];
    const uint8_t* in = screen.pixels[y];
    for (int x = 0; x < screen_width; ++x) row[x] = colour[in[x] & 15];
    // Rows are copied one by one because `pitch` may exceed the row's 2560 bytes.
    std::memcpy(out + static_cast<size_t>(y) * pitch, row, sizeof row);
  }
}

}  // namespace vellux::platform
