#include "platform/events.hh"

#include "platform/keys.hh"

namespace vellux::platform {

namespace {
KeyHandler key_handler = nullptr;
MenuHandler menu_handler = nullptr;
MouseHandler mouse_handler = nullptr;
MouseReading event_reading;
const MenuBarHooks* menu_bar = nullptr;
constexpr int wheel_lines = 3;
constexpr int wheel_up_y = 20, wheel_down_y = 479;  // the top and bottom rows of the text
}  // namespace

void set_event_handlers(KeyHandler on_key, MenuHandler on_menu, MouseHandler on_mouse) {
  key_handler = on_key;
  menu_handler = on_menu;
  mouse_handler = on_mouse;
}

void clear_event_handlers() { set_event_handlers(nullptr, nullptr, nullptr); }

void poll_event() {
  if (int key = read_key_nowait()) {
    if (key == keycode::f1 && menu_bar) {
      int choice = menu_bar->open(0, true);
      if (choice >= 0 && menu_handler) menu_handler(choice);
    } else if (key_handler) {
      key_handler(key);
    }
    return;
  }
  MouseReading m = read_mouse();
  if (const int notch = take_wheel_notch()) {
    // A notch of the wheel scrolls three lines, as Shift with a button on
    // the top or bottom rows of the text scrolls one.
    event_reading = {m.x, notch < 0 ? wheel_up_y : wheel_down_y, 1, flag_left_shift};
    for (int i = 0; i < wheel_lines && mouse_handler; ++i) mouse_handler();
    return;
  }
  if (!m.buttons) return;
  if (menu_bar) {
    int title = menu_bar->title_at(m.x, m.y);
    if (title >= 0) {
      int choice = menu_bar->open(title, false);
      if (choice >= 0 && menu_handler) menu_handler(choice);
      return;
    }
  }
  event_reading = m;
  if (mouse_handler) mouse_handler();
}

void set_menu_bar_hooks(const MenuBarHooks* hooks) { menu_bar = hooks; }

MouseReading event_mouse_reading() { return event_reading; }

}  // namespace vellux::platform
