/*
 * Tracks the mouse with one outline that is erased by drawing it again at the same corners, so
 * each drawing must be matched by a second before the function returns.
 */
#include "platform/ui/drag.hh"

#include "platform/input.hh"
#include "platform/screen.hh"
#include "platform/ui/frame.hh"

namespace vellux::platform {

namespace {

// The dotted outline in exclusive-or, white: drawing it twice removes it.
void dotted_rectangle(int x1, int y1, int x2, int y2) {
  const WriteMode saved = write_mode();
  set_write_mode(WriteMode::exclusive_or);
  draw_dotted_outline(rect_between(x1, y1, x2, y2), 15);
  set_write_mode(saved);
}

}  // namespace

void drag_rectangle(int x, int y, int& dx, int& dy) {
  MouseReading m = read_mouse();
  int cx = m.x, cy = m.y;
  dotted_rectangle(x, y, cx, cy);
  while (m.buttons == 1) {
    m = read_mouse();
    // The old outline has to go before cx and cy change, as they hold the corner needed to erase
    // it. A still mouse causes no redraw.
    if (m.x != cx || m.y != cy) {
      dotted_rectangle(x, y, cx, cy);
      cx = m.x;
      cy = m.y;
      dotted_rectangle(x, y, cx, cy);
    }
  }
  dotted_rectangle(x, y, cx, cy);
  // Both values are negative for a drag up and to the left.
  dx = cx - x;
  dy = cy - y;
}

}  // namespace vellux::platform
