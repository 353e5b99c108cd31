#include "platform/ui/drag.hh"

#include <algorithm>

#include "platform/input.hh"
#include "platform/screen.hh"

namespace vellux::platform {

namespace {

// Exclusive-or a dotted outline; drawing it twice removes it.
void dotted_rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const WriteMode saved = write_mode();
  set_write_mode(WriteMode::exclusive_or);
  auto dot = [](int x, int y) {
    if ((x + y) % 2 == 0) put_pixel(x, y, 15);
  };
  for (int x = x1; x <= x2; ++x) {
    dot(x, y1);
    if (y2 != y1) dot(x, y2);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    dot(x1, y);
    if (x2 != x1) dot(x2, y);
  }
  set_write_mode(saved);
}

}  // namespace

void drag_rectangle(int x, int y, int& dx, int& dy) {
  MouseReading m = read_mouse();
  int cx = m.x, cy = m.y;
  dotted_rectangle(x, y, cx, cy);
  while (m.buttons == 1) {
    m = read_mouse();
    if (m.x != cx || m.y != cy) {
      dotted_rectangle(x, y, cx, cy);
      cx = m.x;
      cy = m.y;
      dotted_rectangle(x, y, cx, cy);
    }
  }
  dotted_rectangle(x, y, cx, cy);
  dx = cx - x;
  dy = cy - y;
}

}  // namespace vellux::platform
