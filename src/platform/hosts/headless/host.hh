// The headless host: runs a script of keys, mouse moves, waits, screenshots
// and state dumps, on a virtual clock, and never sleeps.
//
//   key NAME [NAME ...]        one key press each ("a", "ctrl+f3", "0x1e61")
//   type TEXT                  every character of TEXT as a key press
//   altnum N                   character N by Alt + numeric keypad
//   mouse X Y BUTTONS [MOD]    the mouse moves to (X, Y) with BUTTONS held
//   click X Y left|right [MOD] press, then release
//   drag X1 Y1 X2 Y2           left press, move, release
//   wait TICKS                 the clock runs on by TICKS timer ticks
//   shot FILE.png              the screen as a picture
//   state FILE.json            the editor's state
//
// A read of the keyboard or the mouse takes the next command once the input
// of the one before has been used: a key when it is read, a mouse move when
// it has been seen (a held button then recurs at every further reading until
// the next command), a tick of a wait at each read.
#pragma once

#include <memory>
#include <string>

#include "platform/host.hh"

namespace vellux::platform {

// Parses a script; nullptr with "NAME:LINE: reason" in `error` when a line is
// not a command.
std::unique_ptr<Host> make_script_host(const std::string& text, const std::string& name,
                                       std::string& error);

// The virtual clock's start, "YYYY-MM-DDTHH:MM:SS" (VELLUX_CLOCK); false when malformed.
bool parse_clock_start(const std::string& text, DateTime& out);

}  // namespace vellux::platform
