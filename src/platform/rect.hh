// A rectangle of screen pixels, its edges included: what a box, a menu, a
// button or a saved area covers.
#pragma once

namespace vellux::platform {

struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // left, top, right, bottom

  constexpr int width() const { return x2 - x1 + 1; }
  constexpr int height() const { return y2 - y1 + 1; }
  constexpr bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  // The rectangle `by` pixels inside this one on every side.
  constexpr Rect inset(int by) const { return {x1 + by, y1 + by, x2 - by, y2 - by}; }
  constexpr bool operator==(const Rect&) const = default;
};

// The rectangle between two corners given in any order.
constexpr Rect rect_between(int xa, int ya, int xb, int yb) {
  return {xa < xb ? xa : xb, ya < yb ? ya : yb, xa < xb ? xb : xa, ya < yb ? yb : ya};
}

}  // namespace vellux::platform
