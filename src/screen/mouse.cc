#include "screen/mouse.hh"

#include "platform/events.hh"
#include "screen/status.hh"

namespace vellux {

// The zones of the text window and the scroll zones come with the mouse work;
// the clock strip under the menu bar shows the clock while a button is held.
void mouse_button_handler() {
  const platform::MouseReading m = platform::event_mouse_reading();
  if ((m.buttons == 1 || m.buttons == 2) && m.y >= 19 && m.y < 32) show_clock();
  draw_status_line();
}

}  // namespace vellux
