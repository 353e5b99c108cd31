// The screen layout and the text window: colours, the full redraw, the cursor
// line, the exclusive-or cursor and the one-row scrolls.
#pragma once

#include <cstdint>

namespace vellux {

// Palette indices, set at start.
extern int32_t colour_black, colour_blue, colour_red, colour_light_grey, colour_dark_grey,
    colour_light_blue, colour_yellow, colour_white;
extern int32_t char_height;  // pixel height of a text row (16 on this screen)
extern int32_t char_width;   // 8

// The modes and settings the window and the status line draw by: set by the
// mode keys (edit/modes.hh) and the Settings commands (tools/settings.hh).
extern bool insert_mode;  // insert (true) or overwrite typing: the cursor's shape
extern bool text_mode;    // page-oriented status line
extern bool colour_flip;  // colour scheme of the text window
extern bool eol_shown;    // the end-of-line marker is drawn

constexpr int window_first_row = 3;
constexpr int window_last_row = 30;
constexpr int window_rows = 28;
constexpr int text_columns = 79;

void set_ui_colours();
void set_normal_colours();
void set_line_colours(int32_t line);
void redraw_window();
void redraw_cursor_line();
void toggle_cursor();
// Move text rows r..30 up or down by one; the freed row is left in index 8.
void scroll_window_up(int32_t r = window_first_row);
void scroll_window_down(int32_t r = window_first_row);

// Draws line `line` on row `row` in its colours, padded to column 79, with the
// end-of-line marker as the cursor-line redraw shows it.
void draw_line_on_row(int32_t line, int32_t row);

}  // namespace vellux
