#include "screen/mouse.hh"

#include "screen/status.hh"

namespace vellux {

// The zones of the screen come with the mouse work.
void mouse_button_handler() { draw_status_line(); }

}  // namespace vellux
