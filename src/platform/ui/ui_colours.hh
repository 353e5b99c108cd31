// The colour table of the platform's own screen elements: menu bar, drop-down
// menus, alert boxes, file selector, raised frames and the whole-screen window.
#pragma once

namespace vellux::platform {

struct UiColour {
  int fg;
  int bg;
};

// The entries of the table.
constexpr int ui_menu_bar = 0;
constexpr int ui_menu = 1;            // drop-down menus
constexpr int ui_menu_choice = 2;     // the highlighted menu item
constexpr int ui_selector = 3;        // the file selector's body
constexpr int ui_edges = 4;           // raised frames: fg the light edge, bg the dark
constexpr int ui_selector_mark = 5;   // the file selector's chosen name
constexpr int ui_window = 6;          // the whole-screen window (the console)
constexpr int ui_pressed = 7;         // pressed buttons
constexpr int ui_alert = 8;           // alert boxes
constexpr int ui_colour_entries = 9;
extern UiColour ui_colour_table[ui_colour_entries];

// The platform's own values, before the editor sets its colours.
void reset_ui_colour_table();

}  // namespace vellux::platform
