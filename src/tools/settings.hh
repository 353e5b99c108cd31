// Display and keyboard settings: cursor speed, Kolor Flip, EOL Toggle, Klear.
// The two the window draws by (colour_flip, eol_shown) are in screen/window.hh.
#pragma once

#include <cstdint>

#include "screen/window.hh"

namespace vellux {

extern int32_t repeat_delay;  // 1 XFast .. 4 Slow
extern int32_t repeat_rate;   // 1 XFast .. 4 Slow

void klear();                // Alt+K
void cursor_speed_dialog();  // Alt+C
void kolor_flip();           // Ctrl+K
void eol_toggle();           // Ctrl+O

// The window colours of the current scheme (dark grey or black background),
// then the menu bar and the text window drawn again.
void repaint_in_scheme_colours();

}  // namespace vellux
