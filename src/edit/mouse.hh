// The mouse in the text window, on the clock strip and in the scroll zones.
#pragma once

namespace vellux {

void mouse_button_handler();

}  // namespace vellux
