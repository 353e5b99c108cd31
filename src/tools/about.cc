#include "tools/about.hh"

#include <string>

#include "platform/screen.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "text/program.hh"

namespace vellux {

// A raised panel in the middle of the screen with the program's name and the
// capacity of the text buffer; any key or button closes it and the screen
// under it comes back.
void show_about_box() {
  draw_about_box();
  wait_and_close_panel(200, 120);
  platform::set_font_height(16);
}

void draw_about_box() {
  open_panel(200, 120, 440, 260, colour_light_blue);
  platform::set_bold(true);
  platform::set_colours(colour_red, colour_light_blue);
  platform::set_font_height(16);
  text_centred(title_text, 140);
  platform::set_font_height(14);
  platform::set_bold(false);
  platform::set_foreground(colour_blue);
  text_centred("a TEXT EDITOR", 160);
  platform::set_font_height(8);
  platform::set_foreground(colour_black);
  text_centred("[max.lines: " + std::to_string(max_lines) + "]", 180);
  draw_separator(202, 236, 438, 236);
  platform::set_foreground(colour_white);
  text_centred("Press any button or key!", 254);
}

}  // namespace vellux
