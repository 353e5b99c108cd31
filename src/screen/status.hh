// The status line at the right end of the menu bar, and the clock.
#pragma once

#include <string>

namespace vellux {

void draw_status_line();
// The time and the date, live, while a mouse button is held.
void show_clock();
// "Sat, Dec 21/02" for the date of today.
std::string make_date_text();
// The current directory, ending with "/".
std::string current_directory_text();

}  // namespace vellux
