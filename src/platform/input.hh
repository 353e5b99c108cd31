// The keyboard buffer, the shift and lock flags and the mouse, as the editor
// reads them. Hosts fill them in (input_feed.hh); every read first asks the
// host for new input.
#pragma once

namespace vellux::platform {

// The keyboard's shift flags (BIOS flag byte): any of the first four counts
// as Shift, Ctrl or Alt held for the mouse.
constexpr int flag_right_shift = 0x01;
constexpr int flag_left_shift = 0x02;
constexpr int flag_ctrl = 0x04;
constexpr int flag_alt = 0x08;
constexpr int flag_insert = 0x80;  // the Insert lock, toggled by Ins

struct MouseReading {
  int x = 0, y = 0;  // pixels, 0..639 and 0..479
  int buttons = 0;   // 1 left, 2 right, 3 both
  int shift = 0;     // the shift flags at the reading
};

// Editor side; the hosts fill the state in through input_feed.hh.
int read_key_nowait();  // the next key code, or 0 when none is waiting
int read_key();         // waits for a key
MouseReading read_mouse();
MouseReading mouse_state();  // the mouse as last set, without counting as a read
int shift_flags();
bool insert_lock();
// The mouse wheel: the next notch turned, -1 away from the user (up), 1
// towards (down), 0 when none is waiting.
int take_wheel_notch();

}  // namespace vellux::platform
