#include "tools/settings.hh"

#include "platform/dos.hh"
#include "platform/ui/menu_bar.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

int32_t repeat_delay = 1;
int32_t repeat_rate = 1;

void repaint_in_scheme_colours() {
  if (colour_flip)
    set_window_colours(colour_dark_grey, colour_black);
  else
    set_window_colours(colour_black, colour_dark_grey);
  platform::menu_draw();
  redraw_window();
}

void klear() {
  show_alert(Sound::attention, 2, "||Clear all text or screen? ", 1, "_Text|_Screen|_Abort");
  // The other two choices share one path: the text stays and the screen is repainted.
  if (alert_choice == 1) reset_text();  // the paste buffer and the file name stay
  repaint_in_scheme_colours();
}

void cursor_speed_dialog() {
  // Choices count from 1 in this order, so _Medium as the rate is 3 and gives code (3 - 1) * 8 + 1
  // = 17.
  constexpr const char* speeds = "_XFast|_Fast|_Medium|_Slow";
  repeat_delay = show_alert(Sound::attention, 1, "||Change CURSOR repeat delay ...    ", repeat_delay, speeds);
  repeat_rate = show_alert(Sound::attention, 1, "||Change CURSOR repeat rate ...     ", repeat_rate, speeds);
  // Delay codes 0..3 are 250..1000 ms; rate codes 1, 9, 17, 25 are 26.7,
  // 13.3, 6.7 and 3.3 characters a second.
  platform::set_typematic(repeat_delay - 1, (repeat_rate - 1) * 8 + 1);
}

void kolor_flip() {
  colour_flip = !colour_flip;
  set_normal_colours();
  repaint_in_scheme_colours();
}

void eol_toggle() {
  eol_shown = !eol_shown;
  redraw_window();
}

}  // namespace vellux
