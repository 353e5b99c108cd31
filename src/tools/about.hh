// The about box.
#pragma once

namespace vellux {

void show_about_box();

}  // namespace vellux
