#include "tools/settings.hh"

namespace vellux {

bool colour_flip = true;
bool eol_shown = true;
int32_t repeat_delay = 1;
int32_t repeat_rate = 1;

// The settings commands come with their own work.
void klear() {}
void cursor_speed_dialog() {}
void kolor_flip() {}
void eol_toggle() {}

}  // namespace vellux
