// The event poll: one event at a time, a key press, a menu choice or a mouse
// button held outside the menu titles, each handed to its handler. F1 and a
// click on a menu title open the menu bar, which runs until it closes.
#pragma once

#include "platform/input.hh"

namespace vellux::platform {

using KeyHandler = void (*)(int key_code);
using MenuHandler = void (*)(int entry_index);
using MouseHandler = void (*)();

void set_event_handlers(KeyHandler on_key, MenuHandler on_menu, MouseHandler on_mouse);
void clear_event_handlers();

// Polls once and runs the handler of the event found; returns at once when
// there is none.
void poll_event();

// The menu bar, while it is installed, tells the poll where its titles lie and
// how to open one (it sits above this layer and registers itself).
struct MenuBarHooks {
  int (*title_at)(int x, int y);                 // a title index, or -1
  int (*open)(int title, bool from_keyboard);    // the chosen entry, or -1
};
void set_menu_bar_hooks(const MenuBarHooks* hooks);  // nullptr: no menu bar

// The mouse reading that raised the mouse event now being handled.
MouseReading event_mouse_reading();

}  // namespace vellux::platform
