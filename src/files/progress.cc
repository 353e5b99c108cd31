// The progress window of loading and saving: a framed box centred on the
// screen with two lines of text, a bar and the percentage.
#include <algorithm>
#include <string>

#include "files/files.hh"
#include "platform/clock.hh"
#include "platform/host.hh"
#include "platform/screen.hh"
#include "platform/ui/frame.hh"
#include "screen/window.hh"
#include "text/program.hh"

namespace vellux {

namespace {

int32_t drawn_percent = -1;  // the percentage on the screen, -1 for none yet
int window_top = 0, window_bottom = 0;  // the window's top and bottom edges
void (*progress_listener)(int32_t) = nullptr;

int centred_x(const std::string& text) { return 320 - 4 * static_cast<int>(text.size()); }

void draw_frame() {
  using namespace platform;
  int h = 2 * msgbox_unit + static_cast<int>(msgbox_pad + msgbox_unit * 0.5 + 6);
  std::string first = progress_text, second;
  const size_t bar = progress_text.find('|');
  if (bar != std::string::npos) {
    h += msgbox_unit;
    first = progress_text.substr(0, bar);
    second = progress_text.substr(bar + 1);
  }
  const int x1 = (screen_width - msgbox_width) / 2, x2 = x1 + msgbox_width;
  window_top = (screen_height - h) / 2;
  window_bottom = window_top + h;

  const Rect box = {x1, window_top, x2, window_bottom};
  fill_box(box, colour_light_grey);
  draw_bevel(box.inset(3), colour_dark_grey, colour_white);  // sunken
  fill_box({x1 + 11, window_bottom - 11 - msgbox_pad, x2 - 14, window_bottom - 11}, colour_dark_grey);

  set_colours(colour_red, colour_light_grey);
  draw_text(centred_x(first), window_top + msgbox_unit + msgbox_unit / 2 + 3, first);
  if (bar != std::string::npos) {
    set_colours(colour_blue, colour_light_grey);
    draw_text(centred_x(second), window_top + 2 * msgbox_unit + msgbox_unit / 2 + 3, second);
  }
}

void draw_bar(int32_t percent) {
  using namespace platform;
  const int x1 = (screen_width - msgbox_width) / 2;
  const int w = (msgbox_width - 27) * percent / 100;
  fill_box({x1 + 12, window_bottom - 10 - msgbox_pad, x1 + 12 + w, window_bottom - 12}, colour_light_blue);
}

}  // namespace

void set_progress_listener(void (*listener)(int32_t)) { progress_listener = listener; }

void show_progress() {
  using namespace platform;
  const int32_t percent = std::clamp(progress_percent, 0, 100);
  // Only a new percentage is drawn: a long load calls this for every chunk.
  if (progress_shown && percent == drawn_percent) return;

  const SavedDrawingState saved_drawing;

  if (!progress_shown) {
    draw_frame();
    progress_shown = true;
  }
  draw_bar(percent);
  const std::string shown = std::to_string(percent) + "%";
  set_colours(colour_blue, colour_dark_grey);
  draw_text(centred_x(shown), window_bottom - 10 - msgbox_pad + msgbox_unit, shown);
  drawn_percent = percent;
  if (progress_listener) progress_listener(percent);

  if (percent == 100) {
    draw_bar(100);
    set_colours(colour_blue, colour_light_blue);
    draw_text(320 - 4 * 9, window_bottom - 14, "Completed");
    host().present();
    wait_ticks(18);
    progress_shown = false;
    drawn_percent = -1;
  }
  present_if_due();
}

}  // namespace vellux
