// The mouse driver: presence, the pointer's shape and visibility.
#pragma once

namespace vellux::platform {

constexpr int pointer_arrow = 0;
constexpr int pointer_busy = 2;
constexpr int pointer_hand = 3;

// Resets the mouse driver; true when a mouse answers.
bool mouse_present();
void set_pointer_shape(int shape);
void show_pointer();
void hide_pointer();

}  // namespace vellux::platform
