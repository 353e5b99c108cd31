#include "screen/window.hh"

#include <algorithm>
#include <string>

#include "platform/console.hh"
#include "platform/screen.hh"
#include "platform/ui/ui_colours.hh"
#include "text/block_marks.hh"
#include "text/buffer.hh"
#include "text/program.hh"

namespace vellux {

int32_t colour_black = 0, colour_blue = 1, colour_red = 4, colour_light_grey = 7,
        colour_dark_grey = 8, colour_light_blue = 9, colour_yellow = 14, colour_white = 15;
int32_t char_height = 16;
int32_t char_width = 8;
bool insert_mode = false;
bool text_mode = false;
bool colour_flip = true;
bool eol_shown = true;

using platform::ui_colour_table;

void set_ui_colours() {
  ui_colour_table[platform::ui_menu_bar] = {colour_yellow, colour_blue};
  ui_colour_table[platform::ui_menu] = {colour_yellow, colour_blue};
  ui_colour_table[platform::ui_selector] = {colour_light_grey, colour_light_blue};
  ui_colour_table[platform::ui_edges] = {colour_white, colour_black};
  ui_colour_table[platform::ui_selector_mark] = {colour_yellow, colour_red};
  ui_colour_table[platform::ui_window] = {colour_black, colour_dark_grey};
  ui_colour_table[platform::ui_alert] = {colour_yellow, colour_red};
}

void set_normal_colours() {
  int fg = colour_flip ? colour_black : colour_white;
  int bg = colour_flip ? colour_dark_grey : colour_black;
  platform::set_colours(fg, bg);
  ui_colour_table[platform::ui_window] = {fg, bg};
}

void set_line_colours(int32_t line) {
  if (line_in_block(line)) {
    if (colour_flip)
      platform::set_colours(colour_red, colour_light_grey);
    else
      platform::set_colours(colour_white, colour_red);
  } else {
    set_normal_colours();
  }
}

namespace {

// Writes a line and its filling at the output position: the marker (when
// asked for) and spaces up to column 79. Lines of 79 or more get no filling.
void write_padded(std::string_view text, bool marker) {
  platform::console_write(text);
  const int n = static_cast<int>(text.size());
  if (n >= text_columns) return;
  if (marker) {
    platform::console_write(eol_marker);
    platform::console_write(std::string(text_columns - 1 - n, ' '));
  } else {
    platform::console_write(std::string(text_columns - n, ' '));
  }
}

// The part of a line a row shows: a line longer than 79 characters keeps its
// first 79 on the row and nothing reaches column 80.
std::string_view shown_part(int32_t line) {
  if (line < 1 || line > text_lines.last_index()) return {};
  std::string_view text = text_lines.view(line);
  return text.substr(0, std::min<size_t>(text.size(), text_columns));
}

}  // namespace

void redraw_window() {
  set_normal_colours();
  platform::console_locate(window_first_row, 1);
  const int32_t top = top_line();
  for (int32_t i = top; i <= top + window_rows - 1; ++i) {
    if (block_marked) set_line_colours(i);
    std::string_view text = i <= lines_used ? shown_part(i) : std::string_view{};
    const int n = static_cast<int>(text.size());
    write_padded(text, eol_shown && n > 0 && n < text_columns);
    // The console moves on to the next row itself after column 80 would be
    // written; rows end at column 79, so go to the next row explicitly.
    if (i < top + window_rows - 1) platform::console_locate(window_first_row + (i - top) + 1, 1);
  }
  toggle_cursor();
}

void draw_line_on_row(int32_t line, int32_t row) {
  set_line_colours(line);
  platform::console_locate(row, 1);
  std::string_view text = line <= lines_used ? shown_part(line) : std::string_view{};
  write_padded(text, eol_shown && static_cast<int>(text.size()) < text_columns);
}

void redraw_cursor_line() { draw_line_on_row(cur_line, cur_row); }

void toggle_cursor() {
  const int x = (cur_col - 1) * char_width;
  const int y = (cur_row - 1) * char_height;
  platform::set_text_cursor(x, y);
  const int saved_fg = platform::foreground();
  platform::set_foreground(colour_dark_grey);
  platform::set_write_mode(platform::WriteMode::exclusive_or);
  // A bar under the character while inserting, a block over it otherwise.
  const platform::Rect ink = insert_mode ? platform::Rect{0, char_height - 2, char_width - 1, char_height - 1}
                                         : platform::Rect{0, 0, char_width - 1, char_height - 1};
  platform::set_text_cursor_shape(ink, colour_dark_grey);
  platform::fill_rect(x + ink.x1, y + ink.y1, x + ink.x2, y + ink.y2);
  platform::set_write_mode(platform::WriteMode::replace);
  platform::set_foreground(saved_fg);
}

void scroll_window_up(int32_t r) {
  platform::bios_scroll_up(std::clamp(r, 3, 30) - 1, 0, 29, 79, colour_dark_grey);
}

void scroll_window_down(int32_t r) {
  platform::bios_scroll_down(std::clamp(r, 3, 30) - 1, 0, 29, 79, colour_dark_grey);
}

}  // namespace vellux
