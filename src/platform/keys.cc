/*
 * Translates between keys, characters, BIOS codes and text names, all from one constant table.
 * bios_code goes from a key and modifiers to a code; bios_code_for_char and key_name search the
 * table backwards, where the first matching row wins. parse_key_name strips modifier prefixes and
 * then hands over to the first two, so scripts and hosts get the same codes.
 */
#include "platform/keys.hh"

#include <cstdio>
#include <cstdlib>

namespace vellux::platform {

namespace {

// A 0 in a code column means that the combination reports nothing, so backward searches must not
// take it for a real code.
struct KeyRow {
  Key key;
  const char* name;  // text form of the plain key
  int normal, shifted, ctrl, alt;
};

// The BIOS table (INT 16h), one row a key: plain, Shift, Ctrl and Alt codes.
#define LETTER(k, scan, ch) \
  {Key::k, #k, scan << 8 | ch, scan << 8 | (ch - 32), scan << 8 | (ch - 96), scan << 8}
// LETTER(a, 0x1E, 'a') gives 0x1E61, 0x1E41, 0x1E01 and 0x1E00. The order matters: two searches
// stop at the first keypad row, so the keypad rows must stay behind all others here, and their
// keys at or after kp0 in the enum.
constexpr KeyRow table[] = {
    LETTER(a, 0x1E, 'a'), LETTER(b, 0x30, 'b'), LETTER(c, 0x2E, 'c'), LETTER(d, 0x20, 'd'),
    LETTER(e, 0x12, 'e'), LETTER(f, 0x21, 'f'), LETTER(g, 0x22, 'g'), LETTER(h, 0x23, 'h'),
    LETTER(i, 0x17, 'i'), LETTER(j, 0x24, 'j'), LETTER(k, 0x25, 'k'), LETTER(l, 0x26, 'l'),
    LETTER(m, 0x32, 'm'), LETTER(n, 0x31, 'n'), LETTER(o, 0x18, 'o'), LETTER(p, 0x19, 'p'),
    LETTER(q, 0x10, 'q'), LETTER(r, 0x13, 'r'), LETTER(s, 0x1F, 's'), LETTER(t, 0x14, 't'),
    LETTER(u, 0x16, 'u'), LETTER(v, 0x2F, 'v'), LETTER(w, 0x11, 'w'), LETTER(x, 0x2D, 'x'),
    LETTER(y, 0x15, 'y'), LETTER(z, 0x2C, 'z'),
    {Key::d1, "1", 0x0231, 0x0221, 0, 0x7800},
    {Key::d2, "2", 0x0332, 0x0340, 0x0300, 0x7900},
    {Key::d3, "3", 0x0433, 0x0423, 0, 0x7A00},
    {Key::d4, "4", 0x0534, 0x0524, 0, 0x7B00},
    {Key::d5, "5", 0x0635, 0x0625, 0, 0x7C00},
    {Key::d6, "6", 0x0736, 0x075E, 0x071E, 0x7D00},
    {Key::d7, "7", 0x0837, 0x0826, 0, 0x7E00},
    {Key::d8, "8", 0x0938, 0x092A, 0, 0x7F00},
    {Key::d9, "9", 0x0A39, 0x0A28, 0, 0x8000},
    {Key::d0, "0", 0x0B30, 0x0B29, 0, 0x8100},
    {Key::minus, "-", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {Key::equals, "=", 0x0D3D, 0x0D2B, 0, 0x8300},
    {Key::left_bracket, "[", 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
    {Key::right_bracket, "]", 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {Key::semicolon, ";", 0x273B, 0x273A, 0, 0x2700},
    {Key::apostrophe, "'", 0x2827, 0x2822, 0, 0x2800},
    {Key::grave, "`", 0x2960, 0x297E, 0, 0x2900},
    {Key::backslash, "\\", 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {Key::comma, ",", 0x332C, 0x333C, 0, 0x3300},
    {Key::period, ".", 0x342E, 0x343E, 0, 0x3400},
    {Key::slash, "/", 0x352F, 0x353F, 0, 0x3500},
    {Key::space, "space", 0x3920, 0x3920, 0x3920, 0x3920},
    {Key::esc, "esc", 0x011B, 0x011B, 0x011B, 0x0100},
    {Key::enter, "enter", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {Key::tab, "tab", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {Key::backspace, "backspace", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
    {Key::f1, "f1", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {Key::f2, "f2", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {Key::f3, "f3", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {Key::f4, "f4", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {Key::f5, "f5", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {Key::f6, "f6", 0x4000, 0x5900, 0x6300, 0x6D00},
    {Key::f7, "f7", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {Key::f8, "f8", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {Key::f9, "f9", 0x4300, 0x5C00, 0x6600, 0x7000},
    {Key::f10, "f10", 0x4400, 0x5D00, 0x6700, 0x7100},
    {Key::f11, "f11", 0x8500, 0x8700, 0x8900, 0x8B00},
    {Key::f12, "f12", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {Key::up, "up", 0x4800, 0x4800, 0x8D00, 0x9800},
    {Key::down, "down", 0x5000, 0x5000, 0x9100, 0xA000},
    {Key::left, "left", 0x4B00, 0x4B00, 0x7300, 0x9B00},
    {Key::right, "right", 0x4D00, 0x4D00, 0x7400, 0x9D00},
    {Key::home, "home", 0x4700, 0x4700, 0x7700, 0x9700},
    {Key::end, "end", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {Key::page_up, "pgup", 0x4900, 0x4900, 0x8400, 0x9900},
    {Key::page_down, "pgdn", 0x5100, 0x5100, 0x7600, 0xA100},
    {Key::insert, "ins", 0x5200, 0x5200, 0x9200, 0xA200},
    {Key::del, "del", 0x5300, 0x5300, 0x9300, 0xA300},
    // The keypad with Num Lock on; Shift gives the cursor keys.
    {Key::kp7, "kp7", 0x4737, 0x4700, 0x7700, 0},
    {Key::kp8, "kp8", 0x4838, 0x4800, 0x8D00, 0},
    {Key::kp9, "kp9", 0x4939, 0x4900, 0x8400, 0},
    {Key::kp4, "kp4", 0x4B34, 0x4B00, 0x7300, 0},
    {Key::kp5, "kp5", 0x4C35, 0x4C00, 0x8F00, 0},
    {Key::kp6, "kp6", 0x4D36, 0x4D00, 0x7400, 0},
    {Key::kp1, "kp1", 0x4F31, 0x4F00, 0x7500, 0},
    {Key::kp2, "kp2", 0x5032, 0x5000, 0x9100, 0},
    {Key::kp3, "kp3", 0x5133, 0x5100, 0x7600, 0},
    {Key::kp0, "kp0", 0x5230, 0x5200, 0x9200, 0},
    {Key::kp_period, "kp.", 0x532E, 0x5300, 0x9300, 0},
    {Key::kp_divide, "kp/", 0x352F, 0x352F, 0x9500, 0xA400},
    {Key::kp_multiply, "kp*", 0x372A, 0x372A, 0x9600, 0x3700},
    {Key::kp_minus, "kp-", 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {Key::kp_plus, "kp+", 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {Key::kp_enter, "kpenter", 0x1C0D, 0x1C0D, 0x1C0A, 0xA600},
};
#undef LETTER

// Key::none has no row and gives nullptr.
const KeyRow* row_of(Key key) {
  for (const KeyRow& r : table)
    if (r.key == key) return &r;
  return nullptr;
}

// Relies on a to z standing together in the enum.
bool is_letter(Key k) { return k >= Key::a && k <= Key::z; }

}  // namespace

// Just one column is read, without falling back to another: Ctrl+Shift+2 gives the Ctrl code
// 0x0300, and Ctrl+1 gives 0 although the plain key has a code.
int bios_code(Key key, int modifiers) {
  const KeyRow* r = row_of(key);
  if (!r) return 0;
  if (modifiers & mod_alt) return r->alt;
  if (modifiers & mod_ctrl) return r->ctrl;
  if (modifiers & mod_shift) return r->shifted;
  return r->normal;
}

// Compares the low byte of the codes. 'A' is found in the shifted column as 0x1E41, and '+' as
// 0x0D2B from the main key, not 0x4E2B from the keypad.
int bios_code_for_char(unsigned char c) {
  if (c >= 128 || c == 0) return c;
  for (const KeyRow& r : table) {
    if (r.key >= Key::kp0) break;  // the main keys give every ASCII character
    if ((r.normal & 255) == c) return r.normal;
    if ((r.shifted & 255) == c) return r.shifted;
  }
  // Control characters without a key of their own are found here: 1 becomes Ctrl+A, 0x1E01. Enter,
  // Tab, Backspace and Esc were already matched above, so 13 gives 0x1C0D and not the code of
  // Ctrl+M.
  for (const KeyRow& r : table)
    if ((r.ctrl & 255) == c && r.ctrl) return r.ctrl;
  return c;
}

// Where modifiers share a code, the plain name wins: 0x4800 is "up" with or without Shift. A code
// found only on the keypad, such as 0x4737, comes out as hex.
std::string key_name(int code) {
  for (const KeyRow& r : table) {
    if (r.key >= Key::kp0) break;
    std::string base = r.name;
    if (code == r.normal) return base;
    if (code == r.shifted) {
      if (is_letter(r.key)) return std::string(1, static_cast<char>(code & 255));
      // A printable shifted code is named by its character, 0x0221 as "!"; 0x0F00 has low byte 0
      // and becomes "shift+tab".
      if ((code & 255) >= 32) return std::string(1, static_cast<char>(code & 255));
      return "shift+" + base;
    }
    // Without the test for 0, code 0 would be named "ctrl+1", after the first row with an empty
    // Ctrl column.
    if (code == r.ctrl && r.ctrl) return "ctrl+" + base;
    if (code == r.alt && r.alt) return "alt+" + base;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04x", code & 0xFFFF);
  return buf;
}

int parse_key_name(std::string_view name) {
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    std::string digits(name.substr(2));
    char* end = nullptr;
    long v = std::strtol(digits.c_str(), &end, 16);
    // Trailing characters that are not hex digits leave end short of the terminator, and the whole
    // name is refused.
    if (*end || digits.empty() || v < 0 || v > 0xFFFF) return -1;
    return static_cast<int>(v);
  }
  int mods = 0;
  // Prefixes may come in any order. Each must leave something behind it, so "ctrl+" alone is not
  // stripped and ends as an unknown name.
  for (;;) {
    auto take = [&](std::string_view prefix, int mod) {
      if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
        name.remove_prefix(prefix.size());
        mods |= mod;
        return true;
      }
      return false;
    };
    if (!take("ctrl+", mod_ctrl) && !take("alt+", mod_alt) && !take("shift+", mod_shift)) break;
  }
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    // The table names letters in lower case, so a capital after a prefix becomes the small letter
    // with Shift: "alt+X" finds row x, and Alt then outranks the added Shift, giving 0x2D00.
    if (c >= 'A' && c <= 'Z' && mods) {
      c = static_cast<unsigned char>(c + 32);
      mods |= mod_shift;
    }
    // A lone character needs no row name, which is how "!" and "A" are understood; after a prefix
    // only the unshifted character of a key is known, as in "shift+1".
    if (!mods) return c >= 32 && c < 127 ? bios_code_for_char(c) : -1;
    for (const KeyRow& r : table)
      if (r.name[0] == c && r.name[1] == 0) return bios_code(r.key, mods);
    return -1;
  }
  // Keypad names are accepted here too, though key_name does not produce them.
  for (const KeyRow& r : table)
    if (name == r.name) {
      int code = bios_code(r.key, mods);
      // A named key whose column is empty, such as "alt+kp5", is refused.
      return code ? code : -1;
    }
  return -1;
}

}  // namespace vellux::platform
