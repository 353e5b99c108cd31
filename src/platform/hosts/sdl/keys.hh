// SDL keys as the keyboard BIOS reports them. A key press either gives its
// BIOS code at once (cursor and function keys, Ctrl and Alt combinations) or
// leaves the character to the text input event that follows it, so that the
// keyboard layout and dead keys give the character the user sees, with the
// scan code of its key on the US layout. Pure functions, no SDL state.
#pragma once

#include <SDL.h>

#include <string_view>
#include <vector>

namespace vellux::platform {

struct SdlKeyAction {
  enum Kind {
    none,                // a modifier, or a combination the BIOS reports nothing for
    key,                 // a key code: deliver `code` now
    text,                // the character comes with the text input that follows
    alt_digit,           // a keypad digit of an Alt + numeric keypad entry (`code` = digit)
    toggle_full_screen,  // Alt+Enter
  };
  Kind kind = none;
  int code = 0;
};

// A key going down with the modifier state `mod` (SDL_Keymod bits).
SdlKeyAction translate_key_down(SDL_Scancode scancode, SDL_Keycode keycode, int mod);

// Whether the key is Left or Right Alt (its release ends a keypad entry).
bool is_alt_key(SDL_Keycode keycode);
// Shift, Ctrl, Alt, AltGr, the logo keys and the locks.
bool is_modifier_key(SDL_Keycode keycode);

// The BIOS shift flags (right Shift 01h, left Shift 02h, Ctrl 04h, Alt 08h).
int bios_shift_flags(int mod);

// The codes of text input: each character in code page 437 with the scan
// code of its US key (scan 0 for characters without one). Characters that
// code page 437 cannot hold, and control characters, go to `refused`.
std::vector<int> text_input_codes(std::string_view utf8, int& refused);

// Typematic timing: delay code 0..3 is 250..1000 ms, rate code 0..31 is
// 30 down to 2 characters a second. Codes out of range are clamped.
int typematic_delay_ms(int delay_code);
int typematic_period_ms(int rate_code);

}  // namespace vellux::platform
