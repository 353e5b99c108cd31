// Display and keyboard settings: cursor speed, Kolor Flip, EOL Toggle, Klear.
#pragma once

#include <cstdint>

namespace vellux {

extern bool colour_flip;      // colour scheme of the text window
extern bool eol_shown;        // the end-of-line marker is drawn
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
