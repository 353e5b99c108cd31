// The bell and the speaker.
#pragma once

namespace vellux::platform {

void bell();
void tone(int hz, int ticks);

}  // namespace vellux::platform
