// The menu bar: built from a table of entries (a title, its items, an empty
// entry; a second empty entry ends the table; "~" starts a separator; "_"
// marks the hot key), drawn on the bar row y 0-19 in the colours of entries 0
// and 1 of the colour table.
#pragma once

#include <string>
#include <vector>

namespace vellux::platform {

void menu_install(const std::vector<std::string>& entries);
void menu_remove();
bool menu_installed();
// Draws the bar (after the screen was repainted).
void menu_draw();
// The table index of the title under (x, y), or -1.
int menu_title_at(int x, int y);
// Opens the menu whose title has table index `title` (from the keyboard: the
// File menu, with keyboard navigation) and runs it until it closes; returns
// the index of the chosen entry, or -1. The screen under it is put back.
int menu_open(int title, bool from_keyboard);

}  // namespace vellux::platform
