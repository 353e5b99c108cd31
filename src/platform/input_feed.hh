// The hosts' side of the input state (input.hh): keys into the buffer, the
// mouse and the shift flags as the host sees them, and whether the editor has
// taken them yet.
#pragma once

#include "platform/input.hh"

namespace vellux::platform {

void push_key(int code);  // Ins also toggles the Insert lock
void set_mouse(const MouseReading& reading);
void set_shift_flags(int flags);  // the Insert lock is kept apart
void push_wheel(int notches);     // negative away from the user
bool keys_waiting();
int take_key();                   // the next key of the buffer, 0 when none, without a read
bool mouse_read_since_set();      // the editor has seen the present mouse state
void reset_input();

}  // namespace vellux::platform
