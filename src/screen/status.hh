// The status line at the right end of the menu bar, and the clock.
#pragma once

#include <string>

#include "platform/host.hh"

namespace vellux {

// The status line: line and column, or page, line in the page and column in
// text mode, drawn at x 432..639 of the bar row.
void draw_status_line();
// The desktop's title: the program, the file and the form of its text.
void show_title();
// The time and the date, live, while a mouse button is held.
void show_clock();
// The 26 characters of the clock: "09:05:03   Fri, Jan 5/01  ".
std::string clock_text(const platform::DateTime& now, const std::string& date);
// "Sat, Dec 21/02" for the date of today.
std::string make_date_text();
// The current directory, ending with "/".
std::string current_directory_text();

}  // namespace vellux
