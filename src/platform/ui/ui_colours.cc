#include "platform/ui/ui_colours.hh"

#include "platform/console.hh"

namespace vellux::platform {

namespace {
constexpr UiColour defaults[ui_colour_entries] = {
    {0, 7},   // menu bar
    {0, 7},   // drop-down menus
    {15, 8},  // highlighted menu item
    {0, 7},   // file selector
    {15, 8},  // raised frame edges: light and dark
    {0, 7},   // file selector
    {7, 0},   // whole-screen window
    {0, 15},  // pressed buttons
    {0, 7},   // alert boxes
};

// The console clears to the window entry; it learns so as soon as the table
// is part of the program.
[[maybe_unused]] const bool console_told = (set_console_background([] { return ui_colour_table[ui_window].bg; }), true);

}  // namespace

UiColour ui_colour_table[ui_colour_entries] = {
    {0, 7}, {0, 7}, {15, 8}, {0, 7}, {15, 8}, {0, 7}, {7, 0}, {0, 15}, {0, 7}};

void reset_ui_colour_table() {
  for (int i = 0; i < ui_colour_entries; ++i) ui_colour_table[i] = defaults[i];
}

}  // namespace vellux::platform
