// The drag rectangle of the mouse driver's user interface.
#pragma once

namespace vellux::platform {

// While the left button alone is held, shows a dotted rectangle (white,
// every other pixel, exclusive-or) from (x, y) to the mouse, following it;
// then removes it and gives the mouse's displacement from (x, y).
void drag_rectangle(int x, int y, int& dx, int& dy);

}  // namespace vellux::platform
