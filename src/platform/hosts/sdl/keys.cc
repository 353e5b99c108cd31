/*
 * Turns SDL key presses and typed text into BIOS key codes, keeping no state between calls. A
 * press is tried as a keypad key by position, then as a key without a character, then as a
 * modifier. What is left is put off as text when neither Ctrl nor Alt is held, and its codes are
 * made later by text_input_codes from the text event. With Ctrl or Alt the code is found at once,
 * from the layout's character or else the key's position.
 */
#include "platform/hosts/sdl/keys.hh"

#include <algorithm>

#include "platform/codepage.hh"
#include "platform/input.hh"
#include "platform/keys.hh"

namespace vellux::platform {

namespace {

// Keys named by their layout's character, as on the US keyboard.
Key key_of_char(SDL_Keycode keycode) {
  // The sums here need Key::a to Key::z and Key::d1 to Key::d9 to be declared in order: 'c' gives
  // Key::a + 2. SDL's letter keycodes stay lower case under Shift, so capitals need no case.
  if (keycode >= 'a' && keycode <= 'z') return static_cast<Key>(static_cast<int>(Key::a) + (keycode - 'a'));
  if (keycode >= '1' && keycode <= '9') return static_cast<Key>(static_cast<int>(Key::d1) + (keycode - '1'));
  switch (keycode) {
    case '0': return Key::d0;
    case '-': return Key::minus;
    case '=': return Key::equals;
    case '[': return Key::left_bracket;
    case ']': return Key::right_bracket;
    case ';': return Key::semicolon;
    case '\'': return Key::apostrophe;
    case '`': return Key::grave;
    case '\\': return Key::backslash;
    case ',': return Key::comma;
    case '.': return Key::period;
    case '/': return Key::slash;
    case ' ': return Key::space;
    default: return Key::none;
  }
}

// Keys that give no character, named by their keycode.
Key key_of_special(SDL_Keycode keycode) {
  switch (keycode) {
    case SDLK_ESCAPE: return Key::esc;
    case SDLK_RETURN: return Key::enter;
    case SDLK_TAB: return Key::tab;
    case SDLK_BACKSPACE: return Key::backspace;
    case SDLK_F1: return Key::f1;
    case SDLK_F2: return Key::f2;
    case SDLK_F3: return Key::f3;
    case SDLK_F4: return Key::f4;
    case SDLK_F5: return Key::f5;
    case SDLK_F6: return Key::f6;
    case SDLK_F7: return Key::f7;
    case SDLK_F8: return Key::f8;
    case SDLK_F9: return Key::f9;
    case SDLK_F10: return Key::f10;
    case SDLK_F11: return Key::f11;
    case SDLK_F12: return Key::f12;
    case SDLK_UP: return Key::up;
    case SDLK_DOWN: return Key::down;
    case SDLK_LEFT: return Key::left;
    case SDLK_RIGHT: return Key::right;
    case SDLK_HOME: return Key::home;
    case SDLK_END: return Key::end;
    case SDLK_PAGEUP: return Key::page_up;
    case SDLK_PAGEDOWN: return Key::page_down;
    case SDLK_INSERT: return Key::insert;
    case SDLK_DELETE: return Key::del;
    default: return Key::none;
  }
}

// The US key at a physical position, for layouts whose keycodes are not ASCII.
Key key_of_scancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::a) + (scancode - SDL_SCANCODE_A));
  // SDL numbers the 0 key after 9, so it stands outside this range and has its own case below.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::d1) + (scancode - SDL_SCANCODE_1));
  switch (scancode) {
    case SDL_SCANCODE_0: return Key::d0;
    case SDL_SCANCODE_MINUS: return Key::minus;
    case SDL_SCANCODE_EQUALS: return Key::equals;
    case SDL_SCANCODE_LEFTBRACKET: return Key::left_bracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::right_bracket;
    case SDL_SCANCODE_SEMICOLON: return Key::semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::apostrophe;
    case SDL_SCANCODE_GRAVE: return Key::grave;
    case SDL_SCANCODE_BACKSLASH: return Key::backslash;
    case SDL_SCANCODE_COMMA: return Key::comma;
    case SDL_SCANCODE_PERIOD: return Key::period;
    case SDL_SCANCODE_SLASH: return Key::slash;
    case SDL_SCANCODE_SPACE: return Key::space;
    default: return Key::none;
  }
}

// The keypad by position: the digits 0..9 (as kp0..kp9), or its other keys.
Key keypad_key(SDL_Scancode scancode, int& digit) {
  // Stays -1 for the keys that are no digit, which keypad_action tests with digit >= 0.
  digit = -1;
  switch (scancode) {
    case SDL_SCANCODE_KP_0: digit = 0; return Key::kp0;
    case SDL_SCANCODE_KP_1: digit = 1; return Key::kp1;
    case SDL_SCANCODE_KP_2: digit = 2; return Key::kp2;
    case SDL_SCANCODE_KP_3: digit = 3; return Key::kp3;
    case SDL_SCANCODE_KP_4: digit = 4; return Key::kp4;
    case SDL_SCANCODE_KP_5: digit = 5; return Key::kp5;
    case SDL_SCANCODE_KP_6: digit = 6; return Key::kp6;
    case SDL_SCANCODE_KP_7: digit = 7; return Key::kp7;
    case SDL_SCANCODE_KP_8: digit = 8; return Key::kp8;
    case SDL_SCANCODE_KP_9: digit = 9; return Key::kp9;
    case SDL_SCANCODE_KP_PERIOD: return Key::kp_period;
    case SDL_SCANCODE_KP_DIVIDE: return Key::kp_divide;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::kp_multiply;
    case SDL_SCANCODE_KP_MINUS: return Key::kp_minus;
    case SDL_SCANCODE_KP_PLUS: return Key::kp_plus;
    case SDL_SCANCODE_KP_ENTER: return Key::kp_enter;
    default: return Key::none;
  }
}

// A 0 from bios_code becomes the action `none`, so a combination without a code puts nothing in
// the key buffer.
SdlKeyAction deliver(int code) {
  return code ? SdlKeyAction{SdlKeyAction::key, code} : SdlKeyAction{};
}

// Keypad keys: with Num Lock the digits (Shift gives the cursor keys, as on a
// PC), without it the cursor keys.
SdlKeyAction keypad_action(Key key, int digit, int mod, int modifiers) {
  bool number_key = digit >= 0 || key == Key::kp_period;
  // Tested before the general Ctrl and Alt case below, which would otherwise send the digit as a
  // key of its own and leave the Alt entry empty.
  if ((modifiers & mod_alt) && digit >= 0) return {SdlKeyAction::alt_digit, digit};
  if ((modifiers & mod_alt) && key == Key::kp_enter) return {SdlKeyAction::toggle_full_screen, 0};
  // The operators and Enter do not depend on Num Lock, and Ctrl or Alt overrides it for the
  // others, so here the modifiers pass unchanged.
  if (!number_key || (modifiers & (mod_ctrl | mod_alt))) return deliver(bios_code(key, modifiers));
  // Num Lock and Shift cancel each other: one alone gives digits, both or neither the cursor keys.
  // The real Shift state is then replaced: Shift with Num Lock off asks bios_code for the key with
  // no modifier.
  bool digits = ((mod & KMOD_NUM) != 0) != ((mod & KMOD_SHIFT) != 0);
  return deliver(bios_code(key, digits ? 0 : mod_shift));
}

}  // namespace

SdlKeyAction translate_key_down(SDL_Scancode scancode, SDL_Keycode keycode, int mod) {
  // As the kind is not `text`, key_down also drops any text that comes with the press.
  if (mod & KMOD_GUI) return {};  // the desktop's shortcuts
  int modifiers = 0;
  if (mod & KMOD_SHIFT) modifiers |= mod_shift;
  if (mod & KMOD_CTRL) modifiers |= mod_ctrl;
  // AltGr (the mode key of many layouts) makes characters; it is not Alt.
  if ((mod & KMOD_ALT) && !(mod & KMOD_MODE)) modifiers |= mod_alt;

  int digit;
  // Must come before the text case: a keypad digit gets its code here, and its text event is then
  // ignored, so the digit is not typed twice.
  if (Key key = keypad_key(scancode, digit); key != Key::none) return keypad_action(key, digit, mod, modifiers);

  if (Key key = key_of_special(keycode); key != Key::none) {
    if (key == Key::enter && (modifiers & mod_alt)) return {SdlKeyAction::toggle_full_screen, 0};
    return deliver(bios_code(key, modifiers));
  }
  // Without this a lone Shift or Caps Lock would be taken for text below.
  if (is_modifier_key(keycode)) return {};
  // Everything else may make a character, dead keys and unknown keys included.
  if (!(modifiers & (mod_ctrl | mod_alt))) return {SdlKeyAction::text, 0};
  // The layout's character goes first, so on a German keyboard Ctrl+Z is the key marked Z, though
  // it sits where the US has Y. A Cyrillic letter finds nothing there and falls back to its
  // position.
  Key key = key_of_char(keycode);
  if (key == Key::none) key = key_of_scancode(scancode);
  return deliver(bios_code(key, modifiers));
}

bool is_alt_key(SDL_Keycode keycode) { return keycode == SDLK_LALT || keycode == SDLK_RALT; }

bool is_modifier_key(SDL_Keycode keycode) {
  switch (keycode) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// The Alt test must match the one in translate_key_down, or AltGr would count as Alt in one and
// not in the other. Both Shift keys with Ctrl give 01h + 02h + 04h = 07h.
int bios_shift_flags(int mod) {
  int flags = 0;
  if (mod & KMOD_RSHIFT) flags |= flag_right_shift;
  if (mod & KMOD_LSHIFT) flags |= flag_left_shift;
  if (mod & KMOD_CTRL) flags |= flag_ctrl;
  if ((mod & KMOD_ALT) && !(mod & KMOD_MODE)) flags |= flag_alt;
  return flags;
}

// `refused` is reset here, not added to. A refused character does not stop the rest: the others
// still give their codes in order.
std::vector<int> text_input_codes(std::string_view utf8, int& refused) {
  std::vector<int> codes;
  refused = 0;
  size_t at = 0;
  while (at < utf8.size()) {
    // next_utf8 has to move `at` forward, as nothing else in the loop does.
    int c = unicode_to_cp437(next_utf8(utf8, at));
    // The control glyphs (a female sign is code 12, a formfeed) are no
    // characters a keyboard types.
    if (c < 32 || c == 127) {
      ++refused;
      continue;
    }
    // The unsigned cast keeps the codes 128 to 255 positive; a plain char could turn them
    // negative.
    codes.push_back(bios_code_for_char(static_cast<unsigned char>(c)));
  }
  return codes;
}

// Code 1 gives 250 * 2 = 500 ms; code 7 is cut to 3 and gives 1000 ms.
int typematic_delay_ms(int delay_code) { return 250 * (std::clamp(delay_code, 0, 3) + 1); }

int typematic_period_ms(int rate_code) {
  // The keyboard controller's rate: (8 + A) x 2^B / 240 s, A bits 0-2, B bits 3-4.
  int r = std::clamp(rate_code, 0, 31);
  // Adding 120, half the divisor, rounds to the nearest millisecond: code 1 gives 9120 / 240 = 38
  // where 37.5 is exact. Code 0 gives 33 ms, code 31 has A = 7 and B = 3 and gives 15 * 8 * 1000 /
  // 240 = 500 ms.
  return ((8 + (r & 7)) * (1 << (r >> 3)) * 1000 + 120) / 240;
}

}  // namespace vellux::platform
