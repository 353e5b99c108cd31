// How the SDL window shows the VGA screen: where the picture goes in the
// window, which VGA pixel a window point is over, and the screen's pixels in
// the window's 32-bit format.
#pragma once

#include <cstdint>

namespace vellux::platform {

// The picture's place in the window's drawing area, in output pixels.
struct PictureRect {
  int x, y, w, h;
};

// The largest whole factor of 640 x 480 that fits, centred; an area smaller
// than 640 x 480 gets the whole picture shrunk to fit, aspect kept.
PictureRect fit_picture(int output_w, int output_h);

// The VGA pixel under an output pixel (outside the picture: beyond 0..639,
// 0..479, for the caller to clamp).
void output_to_vga(const PictureRect& picture, int px, int py, int& x, int& y);

// The window's first scale on a desktop with this usable area: the largest
// whole factor whose picture, with the window's frame around it (when
// known), fits; at least 1.
int initial_scale(int usable_w, int usable_h, int frame_w = 0, int frame_h = 0);

// The screen as it stands (mode 12h or the text screen of mode 3) in
// ARGB8888, rows `pitch` bytes apart.
void screen_to_argb(uint8_t* out, int pitch);

}  // namespace vellux::platform
