// Keys as the keyboard BIOS reports them: scan code x 256 + ASCII code, on the
// US layout. Hosts translate their keys through bios_code(); the text form
// ("ctrl+f3", "A", "0x1e61") is the key language of scripts and logs.
#pragma once

#include <string>
#include <string_view>

namespace vellux::platform {

// Physical keys of the PC keyboard.
enum class Key {
  none,
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  d0, d1, d2, d3, d4, d5, d6, d7, d8, d9,
  minus, equals, left_bracket, right_bracket, semicolon, apostrophe, grave, backslash,
  comma, period, slash, space,
  esc, enter, tab, backspace,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  up, down, left, right, home, end, page_up, page_down, insert, del,
  kp0, kp1, kp2, kp3, kp4, kp5, kp6, kp7, kp8, kp9,
  kp_period, kp_divide, kp_multiply, kp_minus, kp_plus, kp_enter,
};

constexpr int mod_shift = 1;
constexpr int mod_ctrl = 2;
constexpr int mod_alt = 4;

// The BIOS code of a key with modifiers (Alt over Ctrl over Shift, as the BIOS
// ranks them), or 0 when the BIOS reports nothing for the combination.
int bios_code(Key key, int modifiers);

// The code a US keyboard gives for a code page 437 character: ASCII characters
// come with the scan code of their key, others with scan code 0.
int bios_code_for_char(unsigned char c);

// Text form: "a", "A", "space", "enter", "ctrl+f3", "alt+x", "shift+tab",
// "ctrl+backspace", ...; codes without a name are written "0x1e61".
std::string key_name(int code);
// Parses a text form (names, or a raw code "0x...."); -1 when it names no key.
int parse_key_name(std::string_view name);

// The codes of Ctrl or Alt with a letter key, and of the function keys
// F1..F10 alone, with Ctrl and with Alt, as the BIOS reports them:
// ctrl_key('R') is 0x1312, alt_key('X') 0x2D00, function_key(2) 0x3C00.
constexpr int letter_scan_code(char letter) {
  constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr int first_scan[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == letter) return first_scan[r] + i;
  return 0;
}
constexpr int ctrl_key(char letter) { return letter_scan_code(letter) << 8 | (letter - '@'); }
constexpr int alt_key(char letter) { return letter_scan_code(letter) << 8; }
constexpr int function_key(int n) { return (0x3A + n) << 8; }
constexpr int ctrl_function_key(int n) { return (0x5D + n) << 8; }
constexpr int alt_function_key(int n) { return (0x67 + n) << 8; }
static_assert(ctrl_key('R') == 0x1312 && ctrl_key('A') == 0x1E01 && ctrl_key('X') == 0x2D18);
static_assert(alt_key('X') == 0x2D00 && function_key(10) == 0x4400);
static_assert(ctrl_function_key(1) == 0x5E00 && alt_function_key(10) == 0x7100);

// Key codes the editor's command table names.
namespace keycode {
constexpr int esc = 0x011B, enter = 0x1C0D, tab = 0x0F09, shift_tab = 0x0F00;
constexpr int backspace = 0x0E08, ctrl_backspace = 0x0E7F;
constexpr int up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
constexpr int home = 0x4700, end = 0x4F00, page_up = 0x4900, page_down = 0x5100;
constexpr int insert = 0x5200, del = 0x5300;
constexpr int ctrl_left = 0x7300, ctrl_right = 0x7400;
constexpr int ctrl_home = 0x7700, ctrl_end = 0x7500;
constexpr int ctrl_page_up = 0x8400, ctrl_page_down = 0x7600;
constexpr int f1 = 0x3B00;
}  // namespace keycode

// Alt + numeric keypad entry: digits typed while Alt is held make one
// character code when Alt is let go.
class AltNumpad {
 public:
  void digit(int d) { value_ = (value_ * 10 + d) % 1000; active_ = true; }
  // The code to deliver when Alt is released, or -1 when no digit was typed.
  int release() {
    int code = active_ ? value_ & 255 : -1;
    value_ = 0;
    active_ = false;
    return code;
  }
  bool active() const { return active_; }

 private:
  int value_ = 0;
  bool active_ = false;
};

}  // namespace vellux::platform
