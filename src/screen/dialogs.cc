#include "screen/dialogs.hh"

#include "platform/console.hh"
#include "platform/input.hh"
#include "platform/screen.hh"
#include "platform/ui/frame.hh"
#include "platform/ui/ui_colours.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"

namespace vellux {

std::string panel_backdrop;

void set_window_colours(int32_t background, int32_t dark_edge) {
  platform::ui_colour_table[platform::ui_edges] = {colour_white, dark_edge};
  platform::ui_colour_table[platform::ui_window] = {colour_black, background};
  platform::console_clear();
}

void draw_separator(int x1, int y1, int x2, int y2) {
  const platform::WidgetDrawing recorded;
  platform::record_widget(platform::rect_between(x1, y1, x2, y2 + 2), platform::WidgetRole::separator, colour_white,
                          colour_black);
  platform::set_foreground(colour_white);
  platform::draw_line(x1, y1, x2, y2);
  platform::set_foreground(colour_black);
  platform::draw_line(x1, y1 + 1, x2, y2 + 1);
  platform::draw_line(x1, y1 + 2, x2, y2 + 2);
}

void draw_raised_frame(int x1, int y1, int x2, int y2) {
  panel_backdrop = platform::save_rect(x1 - 4, y1 - 4, x2 + 4, y2 + 4);
  const platform::WidgetDrawing recorded;
  platform::draw_bevel({x1 + 1, y1 + 1, x2, y2}, colour_white, colour_black);
  // The outer ring is a bevel one pixel further out but for its top left
  // corner, which keeps the backdrop's pixel: drawn line by line, recorded
  // as one frame with the inner one.
  platform::record_widget({x1, y1, x2 + 1, y2 + 1}, platform::WidgetRole::frame, colour_white, colour_black);
  platform::set_foreground(colour_white);
  platform::draw_line(x1 + 1, y1, x2 + 1, y1);
  platform::draw_line(x1, y1 + 1, x1, y2 + 1);
  platform::set_foreground(colour_black);
  platform::draw_line(x1, y2 + 1, x2 + 1, y2 + 1);
  platform::draw_line(x2 + 1, y1, x2 + 1, y2 + 1);
}

void open_panel(int x1, int y1, int x2, int y2, int32_t colour) {
  draw_raised_frame(x1, y1, x2, y2);
  platform::fill_box({x1 + 2, y1 + 2, x2 - 2, y2 - 2}, colour);
}

void text_centred(std::string_view text, int y) {
  platform::draw_text(320 - 4 * static_cast<int>(text.size()), y, text);
}

void label_right(std::string_view text, int y) {
  platform::draw_text(340 - 8 * static_cast<int>(text.size()), y, text);
}

void value_left(std::string_view text, int y) { platform::draw_text(348, y, text); }

void wait_and_close_panel(int x1, int y1) {
  attention_signal();
  for (;;) {
    if (platform::read_key_nowait()) break;  // the key is used up here
    if (platform::read_mouse().buttons) break;
  }
  // The release must not reach the editor.
  while (platform::read_mouse().buttons) {
  }
  if (panel_backdrop.empty()) return;  // no panel was opened (the help screen)
  platform::restore_rect(x1 - 4, y1 - 4, panel_backdrop);
  panel_backdrop.clear();
}

}  // namespace vellux
