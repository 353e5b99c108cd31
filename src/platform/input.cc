#include "platform/input.hh"

#include <algorithm>
#include <deque>

#include "platform/desktop.hh"
#include "platform/host.hh"
#include "platform/input_feed.hh"
#include "platform/keys.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

std::deque<int> keys;
MouseReading mouse;
bool mouse_seen = false;
int shift = 0;
bool insert_on = false;
int wheel = 0;  // notches not yet taken, negative up

}  // namespace

int read_key_nowait() {
  check_termination();
  expire_announcement();
  host().before_read(ReadKind::key);
  if (keys.empty()) return 0;
  int code = keys.front();
  keys.pop_front();
  return code;
}

int read_key() {
  while (keys.empty()) {
    check_termination();
    expire_announcement();
    host().before_read(ReadKind::key_wait);
  }
  int code = keys.front();
  keys.pop_front();
  return code;
}

MouseReading read_mouse() {
  check_termination();
  expire_announcement();
  host().before_read(ReadKind::mouse);
  mouse_seen = true;
  MouseReading r = mouse;
  r.shift = shift_flags();
  return r;
}

int shift_flags() { return (shift & ~flag_insert) | (insert_on ? flag_insert : 0); }
bool insert_lock() { return insert_on; }

void push_key(int code) {
  if (code == keycode::insert) insert_on = !insert_on;
  // Every key is kept, however far the editor is behind: type-ahead and a
  // desktop's paste arrive whole and in order.
  keys.push_back(code & 0xFFFF);
}

void set_mouse(const MouseReading& reading) {
  mouse.x = std::clamp(reading.x, 0, 639);
  mouse.y = std::clamp(reading.y, 0, 479);
  mouse.buttons = reading.buttons & 3;
  shift = (shift & flag_insert) | (reading.shift & ~flag_insert);
  mouse_seen = false;
}

int take_wheel_notch() {
  if (!wheel) return 0;
  const int step = wheel < 0 ? -1 : 1;
  wheel -= step;
  return step;
}

// Kept within a few screens' worth, so that a spun wheel does not scroll on
// long after it has stopped.
void push_wheel(int notches) { wheel = std::clamp(wheel + notches, -30, 30); }

void set_shift_flags(int flags) { shift = flags & ~flag_insert; }
bool keys_waiting() { return !keys.empty(); }

int take_key() {
  if (keys.empty()) return 0;
  int code = keys.front();
  keys.pop_front();
  return code;
}

MouseReading mouse_state() {
  MouseReading r = mouse;
  r.shift = shift_flags();
  return r;
}

bool mouse_read_since_set() { return mouse_seen; }

void reset_input() {
  keys.clear();
  mouse = MouseReading{};
  mouse_seen = false;
  shift = 0;
  insert_on = false;
  wheel = 0;
}

}  // namespace vellux::platform
