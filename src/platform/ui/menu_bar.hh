// The menu bar: built from a table of entries (a title, its items, an empty
// entry; a second empty entry ends the table; "~" starts a separator; "_"
// marks the hot key), drawn on the bar row y 0-19 in the colours of entries 0
// and 1 of the colour table; the item under the choice takes entry 2.
//
// The titles stand side by side from x 8, their drop-down menus open under
// them from y 20: items 16 pixels high, separators 8. Opening and closing menus touch only the titles and
// the drop-down, so the editor's status line at the right end of the bar
// keeps its place; a full redraw of the bar is followed by the status line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rect.hh"

namespace vellux::platform {

void menu_install(const std::vector<std::string>& entries);
void menu_remove();
bool menu_installed();
// Draws the bar (after the screen was repainted).
void menu_draw();
// The table index of the title under (x, y) on the bar row (y 0-18), or -1.
int menu_title_at(int x, int y);
// Opens the menu whose title has table index `title` and runs it until it
// closes; returns the index of the chosen entry, or -1. From the keyboard the
// first item is selected at once. The screen under it is put back, and no
// mouse button is down when it returns.
int menu_open(int title, bool from_keyboard);

// An entry as shown: the text without its "_" marks, and the position of the
// hot key in it (-1 when there is none).
struct MenuLabel {
  std::string text;
  int hot_position = -1;
  int hot_key = 0;  // the character after the first "_", 0 when none
};
MenuLabel menu_label(std::string_view entry);

// The row of entry `index` (an item or a separator) in its drop-down menu.
Rect menu_entry_rect(int index);

}  // namespace vellux::platform
