// The text console on the graphics screen: an output position in character
// cells (rows 1..30, columns 1..80 of 8 x 16 pixels) and text written there in
// the current colours; in mode 3 the text screen's rows 1..25. Codes 7 (bell), 8 (back), 10 (down) and 13 (column 1)
// are obeyed; every other code is drawn as its glyph.
#pragma once

#include <string_view>

namespace vellux::platform {

constexpr int console_rows = 30;
constexpr int console_columns = 80;

void console_locate(int row, int column);
int console_row();
int console_column();
void console_write(std::string_view text);
void console_newline();  // carriage return and line feed
// Clears the whole screen to the window background and puts the position at
// row 1, column 1.
void console_clear();
// Where the window background comes from: the widget colours (ui_colours.hh)
// hand in their window entry; black until they do.
void set_console_background(int (*background)());

}  // namespace vellux::platform
