// The screen as a PNG picture, 640 x 480 in the colours of the DAC.
#pragma once

#include <string>

namespace vellux::platform {

// Writes the screen as it stands; false with the reason in `error` otherwise.
bool write_screen_png(const std::string& path, std::string& error);

// The screen's colours, 640 x 480 x 3 bytes (the text screen of mode 3 is
// drawn in the 16-pixel font over its first 400 rows).
void screen_rgb(unsigned char* out);

}  // namespace vellux::platform
