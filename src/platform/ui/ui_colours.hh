// The colour table of the platform's own screen elements: menu bar, drop-down
// menus, alert boxes, file selector, raised frames and the whole-screen window.
#pragma once

namespace vellux::platform {

struct UiColour {
  int fg;
  int bg;
};

constexpr int ui_colour_entries = 9;
extern UiColour ui_colour_table[ui_colour_entries];

// The platform's own values, before the editor sets its colours.
void reset_ui_colour_table();

}  // namespace vellux::platform
