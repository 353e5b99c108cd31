// The about box.
#pragma once

namespace vellux {

void show_about_box();
// The panel drawn, left open (the first screen, for the benchmark).
void draw_about_box();

}  // namespace vellux
