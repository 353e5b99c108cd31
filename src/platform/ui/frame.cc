/*
 * Draws the boxes and frames with the screen's fill, line and pixel calls, and passes the solid
 * ones to record_widget as well. draw_outline is a bevel with equal colours, so both share one
 * drawing order.
 */
#include "platform/ui/frame.hh"

#include "platform/screen.hh"

namespace vellux::platform {

void fill_box(const Rect& r, int colour) {
  const WidgetDrawing recorded;
  record_widget(r, WidgetRole::fill, colour, colour);
  set_foreground(colour);
  fill_rect(r.x1, r.y1, r.x2, r.y2);
}

void draw_outline(const Rect& r, int colour) { draw_bevel(r, colour, colour); }

void draw_bevel(const Rect& r, int top_left, int bottom_right) {
  const WidgetDrawing recorded;
  record_widget(r, WidgetRole::frame, top_left, bottom_right);
  set_foreground(top_left);
  draw_line(r.x1, r.y1, r.x2, r.y1);
  draw_line(r.x1, r.y1, r.x1, r.y2);
  set_foreground(bottom_right);
  draw_line(r.x1, r.y2, r.x2, r.y2);
  draw_line(r.x2, r.y1, r.x2, r.y2);
}

void draw_dotted_outline(const Rect& r, int colour) {
  auto dot = [colour](int x, int y) {
    if ((x + y) % 2 == 0) put_pixel(x, y, colour);
  };
  for (int x = r.x1; x <= r.x2; ++x) {
    dot(x, r.y1);
    // A rectangle one pixel high has a single horizontal edge; drawing it twice would erase it in
    // exclusive-or mode.
    if (r.y2 != r.y1) dot(x, r.y2);
  }
  for (int y = r.y1 + 1; y < r.y2; ++y) {
    dot(r.x1, y);
    if (r.x2 != r.x1) dot(r.x2, y);
  }
}

}  // namespace vellux::platform
