// SDL key presses into BIOS codes: every code of the command table, the
// keypad, other layouts, and what is left to text input.
#include <gtest/gtest.h>

#include <string>

#include "platform/hosts/sdl/keys.hh"

namespace vellux::platform {
namespace {

using Kind = SdlKeyAction::Kind;

// One key press and the action it must become: scancode, keycode and mod go into
// translate_key_down, kind and code are what has to come out. The rows below are filled in by
// position, so the order of these fields must stay in step with the table.
struct Press {
  const char* what;
  // The scancode is the key's place and the keycode is what the layout puts there; the two part
  // ways on other layouts. German Ctrl+Z is the place of US Y with keycode 'z', and it must give
  // 0x2C1A, built on the scan code of Z and not on that of Y.
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  int mod;
  Kind kind;
  // For Kind::key the high byte is the BIOS scan code and the low byte the character. For
  // Kind::alt_digit it is the digit itself, 0 to 9. The other kinds carry no code, and the rows
  // expect 0 there.
  int code;
};

// The left-hand keys serve for most rows; rows about the right-hand keys spell out their KMOD bit.
// The side matters for Alt: KMOD_RALT alone is Alt, but together with KMOD_MODE it is AltGr, whose
// characters are left to text input.
constexpr int ctrl = KMOD_LCTRL, alt = KMOD_LALT, shift = KMOD_LSHIFT, num = KMOD_NUM;

// A letter key of the US layout: its scancode and keycode.
constexpr SDL_Scancode sc(char letter) { return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')); }

// A Ctrl letter keeps its scan code and takes its place in the alphabet as character: Ctrl+R is
// 0x13 for the key and 0x12, or 18, for the 18th letter. An Alt letter has character 0, so Alt+X
// is 0x2D00 where Ctrl+X is 0x2D18. On the keypad, Shift reverses Num Lock: with exactly one of
// them, 7 is the digit 0x4737, with both or neither it is Home, 0x4700. Ctrl and Alt take
// precedence over Num Lock.
const Press presses[] = {
    // Ctrl letters of the command table.
    {"ctrl+r", sc('r'), 'r', ctrl, Kind::key, 0x1312},
    {"ctrl+w", sc('w'), 'w', ctrl, Kind::key, 0x1117},
    {"ctrl+t", sc('t'), 't', ctrl, Kind::key, 0x1414},
    {"ctrl+q", sc('q'), 'q', ctrl, Kind::key, 0x1011},
    {"ctrl+x", sc('x'), 'x', ctrl, Kind::key, 0x2D18},
    {"ctrl+d", sc('d'), 'd', ctrl, Kind::key, 0x2004},
    {"ctrl+l", sc('l'), 'l', ctrl, Kind::key, 0x260C},
    {"ctrl+p", sc('p'), 'p', ctrl, Kind::key, 0x1910},
    {"ctrl+c", sc('c'), 'c', ctrl, Kind::key, 0x2E03},
    {"ctrl+s", sc('s'), 's', ctrl, Kind::key, 0x1F13},
    {"ctrl+g", sc('g'), 'g', ctrl, Kind::key, 0x2207},
    {"ctrl+f", sc('f'), 'f', ctrl, Kind::key, 0x2106},
    {"ctrl+e", sc('e'), 'e', ctrl, Kind::key, 0x1205},
    {"ctrl+u", sc('u'), 'u', ctrl, Kind::key, 0x1615},
    {"ctrl+k", sc('k'), 'k', ctrl, Kind::key, 0x250B},
    {"ctrl+o", sc('o'), 'o', ctrl, Kind::key, 0x180F},
    {"ctrl+h", sc('h'), 'h', ctrl, Kind::key, 0x2308},
    {"ctrl+a", sc('a'), 'a', ctrl, Kind::key, 0x1E01},
    {"ctrl+b types nothing", sc('b'), 'b', ctrl, Kind::key, 0x3002},
    {"ctrl+shift+a is ctrl+a", sc('a'), 'a', ctrl | shift, Kind::key, 0x1E01},
    {"right ctrl", sc('q'), 'q', KMOD_RCTRL, Kind::key, 0x1011},
    // Alt letters.
    {"alt+x", sc('x'), 'x', alt, Kind::key, 0x2D00},
    {"alt+k", sc('k'), 'k', alt, Kind::key, 0x2500},
    {"alt+c", sc('c'), 'c', alt, Kind::key, 0x2E00},
    {"alt+d", sc('d'), 'd', alt, Kind::key, 0x2000},
    {"alt+e", sc('e'), 'e', alt, Kind::key, 0x1200},
    {"alt+u", sc('u'), 'u', alt, Kind::key, 0x1600},
    {"alt+i", sc('i'), 'i', alt, Kind::key, 0x1700},
    {"alt+f", sc('f'), 'f', alt, Kind::key, 0x2100},
    {"alt over ctrl", sc('x'), 'x', alt | ctrl, Kind::key, 0x2D00},
    {"right alt of the US layout is alt", sc('x'), 'x', KMOD_RALT, Kind::key, 0x2D00},
    // Keys without a character.
    {"esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, Kind::key, 0x011B},
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, Kind::key, 0x1C0D},
    {"shift+enter", SDL_SCANCODE_RETURN, SDLK_RETURN, shift, Kind::key, 0x1C0D},
    {"ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, Kind::key, 0x5200},
    {"del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, Kind::key, 0x5300},
    {"up", SDL_SCANCODE_UP, SDLK_UP, 0, Kind::key, 0x4800},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, Kind::key, 0x5000},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, Kind::key, 0x4B00},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, Kind::key, 0x4D00},
    {"shift+right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, shift, Kind::key, 0x4D00},
    {"pgup", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, Kind::key, 0x4900},
    {"pgdn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, Kind::key, 0x5100},
    {"home", SDL_SCANCODE_HOME, SDLK_HOME, 0, Kind::key, 0x4700},
    {"end", SDL_SCANCODE_END, SDLK_END, 0, Kind::key, 0x4F00},
    {"ctrl+left", SDL_SCANCODE_LEFT, SDLK_LEFT, ctrl, Kind::key, 0x7300},
    {"ctrl+right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, ctrl, Kind::key, 0x7400},
    {"ctrl+pgup", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, ctrl, Kind::key, 0x8400},
    {"ctrl+pgdn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, ctrl, Kind::key, 0x7600},
    {"ctrl+home", SDL_SCANCODE_HOME, SDLK_HOME, ctrl, Kind::key, 0x7700},
    {"ctrl+end", SDL_SCANCODE_END, SDLK_END, ctrl, Kind::key, 0x7500},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, Kind::key, 0x0E08},
    {"ctrl+backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, ctrl, Kind::key, 0x0E7F},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, Kind::key, 0x0F09},
    {"shift+tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_RSHIFT, Kind::key, 0x0F00},
    {"a key remapped to Escape is Esc", SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE, 0, Kind::key, 0x011B},
    {"alt+enter is full screen", SDL_SCANCODE_RETURN, SDLK_RETURN, alt, Kind::toggle_full_screen, 0},
    {"alt+keypad enter is full screen", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, alt, Kind::toggle_full_screen, 0},
    // Characters come with text input.
    {"a", sc('a'), 'a', 0, Kind::text, 0},
    {"shift+a", sc('a'), 'a', shift, Kind::text, 0},
    {"space", SDL_SCANCODE_SPACE, ' ', 0, Kind::text, 0},
    {"the key left of Z on European keyboards", SDL_SCANCODE_NONUSBACKSLASH, '<', 0, Kind::text, 0},
    {"a dead key (its character comes with the next key)", SDL_SCANCODE_LEFTBRACKET, SDLK_SCANCODE_MASK, 0, Kind::text, 0},
    {"altgr+q (@ on German keyboards)", sc('q'), 'q', KMOD_RALT | KMOD_MODE, Kind::text, 0},
    {"an accented letter key", SDL_SCANCODE_APOSTROPHE, 0xE4, 0, Kind::text, 0},
    // Combinations the BIOS does not report, and the desktop's keys.
    {"ctrl+1", SDL_SCANCODE_1, '1', ctrl, Kind::none, 0},
    {"ctrl+2", SDL_SCANCODE_2, '2', ctrl, Kind::key, 0x0300},
    {"super+a", sc('a'), 'a', KMOD_LGUI, Kind::none, 0},
    {"shift alone", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift, Kind::none, 0},
    {"alt alone", SDL_SCANCODE_LALT, SDLK_LALT, alt, Kind::none, 0},
    {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS, Kind::none, 0},
    // Other layouts: Ctrl and Alt go by the letter on the key, or by its
    // place when the letter is not Latin.
    {"German ctrl+z", sc('y'), 'z', ctrl, Kind::key, 0x2C1A},
    {"French alt+a", sc('q'), 'a', alt, Kind::key, 0x1E00},
    {"Russian ctrl+a", sc('a'), 0x0444, ctrl, Kind::key, 0x1E01},
    {"French alt+1 (the key of &)", SDL_SCANCODE_1, '&', alt, Kind::key, 0x7800},
    // The keypad.
    {"keypad 7, Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, num, Kind::key, 0x4737},
    {"keypad 7 is Home without Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, Kind::key, 0x4700},
    {"shift+keypad 7 with Num Lock is Home", SDL_SCANCODE_KP_7, SDLK_KP_7, num | shift, Kind::key, 0x4700},
    {"shift+keypad 7 without Num Lock is 7", SDL_SCANCODE_KP_7, SDLK_KP_7, shift, Kind::key, 0x4737},
    {"ctrl+keypad 9 is ctrl+pgup", SDL_SCANCODE_KP_9, SDLK_KP_9, ctrl | num, Kind::key, 0x8400},
    {"keypad period without Num Lock is Del", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, Kind::key, 0x5300},
    {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0, Kind::key, 0x4A2D},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, Kind::key, 0x1C0D},
    {"alt+keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, alt | num, Kind::alt_digit, 5},
    {"alt+keypad 0 without Num Lock", SDL_SCANCODE_KP_0, SDLK_KP_0, alt, Kind::alt_digit, 0},
    {"alt+keypad 9 by position", SDL_SCANCODE_KP_9, SDLK_PAGEUP, alt, Kind::alt_digit, 9},
};

// The rows do not depend on each other, so their order is free. EXPECT rather than ASSERT lets the
// loop go on after a wrong row, and the row's name tells which one it was.
TEST(SdlKeys, PressesGiveTheirBiosCodes) {
  for (const Press& p : presses) {
    SdlKeyAction a = translate_key_down(p.scancode, p.keycode, p.mod);
    // The kind has to be compared as well as the code, since a code of 0 is shared by text, none,
    // full screen and the Alt digit 0.
    EXPECT_EQ(a.kind, p.kind) << p.what;
    EXPECT_EQ(a.code, p.code) << p.what;
  }
}

TEST(SdlKeys, FunctionKeysWithEveryModifier) {
  // Ten keys only, because the BIOS codes of F11 and F12 do not continue these runs.
  for (int k = 0; k < 10; ++k) {
    // SDL numbers F1 to F10 without a gap, both as scancodes and as keycodes, so adding k reaches
    // the right key in either.
    SDL_Scancode s = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + k);
    SDL_Keycode c = SDLK_F1 + k;
    std::string f = "F" + std::to_string(k + 1);
    // One key further is one scan code further, which is 0x100 in the code: F10 has k = 9 and
    // gives 0x3B00 + 0x900 = 0x4400.
    EXPECT_EQ(translate_key_down(s, c, 0).code, 0x3B00 + k * 0x100) << f;
    // The three runs with a modifier lie end to end: Shift ends at 0x5D00, Ctrl runs from 0x5E00
    // to 0x6700, and Alt from 0x6800 to 0x7100. The code alone therefore tells both the key and
    // the modifier.
    EXPECT_EQ(translate_key_down(s, c, shift).code, 0x5400 + k * 0x100) << "shift+" << f;
    EXPECT_EQ(translate_key_down(s, c, ctrl).code, 0x5E00 + k * 0x100) << "ctrl+" << f;  // set mark k+1
    EXPECT_EQ(translate_key_down(s, c, alt).code, 0x6800 + k * 0x100) << "alt+" << f;   // go to mark k+1
    EXPECT_EQ(translate_key_down(s, c, 0).kind, Kind::key) << f;
  }
}

// The low byte is the character in code page 437, the high byte the scan code of the US key that
// types it, whatever key was really pressed. "@" is 0x0340: the key of 2 has scan code 3, and 0x40
// is the character.
TEST(SdlKeys, TextInputBecomesCodePage437WithUsScanCodes) {
  struct Case {
    // A hex escape runs on through any hex digits after it, so a letter from a to f or a digit
    // right behind one would be swallowed. The "y" in the last case is not a hex digit and ends
    // the escape.
    const char* utf8;
    std::vector<int> codes;
    // Counts characters, not bytes: the three bytes of the euro sign are one refusal.
    int refused;
  } cases[] = {
      {"a", {0x1E61}, 0},
      {"A", {0x1E41}, 0},  // Shift or Caps Lock
      {" ", {0x3920}, 0},
      {"@", {0x0340}, 0},
      {"<", {0x333C}, 0},
      {"\xc3\xa9", {0x0082}, 0},           // é has no key: scan code 0
      {"\xc2\xbd", {0x00AB}, 0},           // ½
      {"ab", {0x1E61, 0x3062}, 0},
      {"\xe2\x82\xac", {}, 1},             // € is not in code page 437
      {"\xe2\x99\x80", {}, 1},             // ♀ would be a formfeed, not a character
      {"x\xe2\x82\xacy", {0x2D78, 0x1579}, 1},
  };
  for (const Case& c : cases) {
    // Starting at -1 shows that the function sets the count itself, also when nothing was refused;
    // a count left alone or merely added to would not match.
    int refused = -1;
    // A refused character does not stop the rest: the last case still gives the codes of x and y,
    // in their order.
    EXPECT_EQ(text_input_codes(c.utf8, refused), c.codes) << c.utf8;
    EXPECT_EQ(refused, c.refused) << c.utf8;
  }
}

// Right Shift is 1, left Shift 2, Ctrl 4 and Alt 8, and keys held together add up: left Alt with
// left Shift is 8 + 2 = 0x0A. Only the Shift keys are told apart by side here.
TEST(SdlKeys, ShiftFlagsForTheMouse) {
  EXPECT_EQ(bios_shift_flags(0), 0);
  EXPECT_EQ(bios_shift_flags(KMOD_RSHIFT), 0x01);
  EXPECT_EQ(bios_shift_flags(KMOD_LSHIFT), 0x02);
  EXPECT_EQ(bios_shift_flags(KMOD_RCTRL), 0x04);
  EXPECT_EQ(bios_shift_flags(KMOD_LALT | KMOD_LSHIFT), 0x0A);
  // Num Lock and Caps Lock set no flag, so a lock left on does not look like a held key.
  EXPECT_EQ(bios_shift_flags(KMOD_NUM | KMOD_CAPS), 0);
  EXPECT_EQ(bios_shift_flags(KMOD_RALT | KMOD_MODE), 0);  // AltGr
}

// Settings out of range are held to the nearest end: a delay of -1 counts as 0 and 7 as 3, and a
// rate of 99 counts as 31.
TEST(SdlKeys, TypematicTiming) {
  EXPECT_EQ(typematic_delay_ms(0), 250);
  EXPECT_EQ(typematic_delay_ms(3), 1000);
  EXPECT_EQ(typematic_delay_ms(-1), 250);
  EXPECT_EQ(typematic_delay_ms(7), 1000);
  // Whole milliseconds, with the fraction dropped: 1000 / 30 is 33.3 and gives 33. A higher
  // setting means a slower repeat.
  EXPECT_EQ(typematic_period_ms(0), 33);    // 30 a second
  EXPECT_EQ(typematic_period_ms(0x0C), 100);  // 10 a second
  EXPECT_EQ(typematic_period_ms(31), 500);  // 2 a second
  EXPECT_EQ(typematic_period_ms(99), 500);
}

}  // namespace
}  // namespace vellux::platform
