/*
 * Converts between single-byte codes and Unicode, and encodes and decodes UTF-8. Two constant
 * tables serve both directions: a code is an index into them, and the way back is a search through
 * them, so the directions agree. There are two UTF-8 readers: next_utf8 is lenient and turns bad
 * bytes into a replacement character, while utf8_length rejects whatever is not well formed, which
 * terminal_safe needs to decide what may pass unchanged. Nothing here keeps state between calls.
 */
#include "platform/codepage.hh"

namespace vellux::platform {

namespace {

// Indexed by the code itself. Entry 0 is a blank, so the reverse search starts at 1.
constexpr char16_t low_glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by code minus 128: code 130 is entry 2, U+00E9.
constexpr char16_t high_chars[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

// Differs from cp437_char below 32 and at 127 and 255: code 255 is a plain space here but U+00A0
// there.
char32_t cp437_glyph(unsigned char code) {
  if (code < 32) return low_glyphs[code];
  if (code == 127) return 0x2302;
  if (code == 255) return 0x0020;
  if (code > 127) return high_chars[code - 128];
  return code;
}

char32_t cp437_char(unsigned char code) { return code >= 128 ? high_chars[code - 128] : code; }

// The leading byte tells the length and each further byte carries six bits: U+2592 becomes E2 96
// 92.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) append_utf8(out, cp437_char(c));
  return out;
}

// Codes below 128 map to themselves, so a result of 1 to 31 may be a real control character or a
// picture: U+2665 gives 3.
int unicode_to_cp437(char32_t c) {
  if (c < 128) return static_cast<int>(c);
  for (int i = 0; i < 128; ++i)
    if (high_chars[i] == c) return 128 + i;
  for (int i = 1; i < 32; ++i)
    if (low_glyphs[i] == c) return i;
  if (c == 0x2302) return 127;
  return -1;
}

// Needs `at` inside the text. At least one byte is consumed, so loops over it end; a byte that
// fails to continue a character is left to be read afresh.
char32_t next_utf8(std::string_view s, size_t& at) {
  unsigned char c = static_cast<unsigned char>(s[at++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the payload bits of the leading byte: C3 A9 starts with 3, then 3 << 6 | 0x29 gives
  // U+00E9.
  char32_t v = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80) return 0xFFFD;
    v = v << 6 | (static_cast<unsigned char>(s[at++]) & 0x3F);
  }
  return v;
}

std::string utf8_to_cp437(std::string_view utf8) {
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    // U+FFFD is in neither table, so malformed input also ends up as '?'.
    int code = unicode_to_cp437(next_utf8(utf8, at));
    out += static_cast<char>(code < 0 ? '?' : code);
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 character at `at` (no overlong form,
// no surrogate, nothing past U+10FFFF), or 0.
size_t utf8_length(std::string_view s, size_t at, char32_t& value) {
  const unsigned char c = static_cast<unsigned char>(s[at]);
  // C0 and C1 could only begin overlong forms, and leads above F4 would pass U+10FFFF.
  const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  char32_t v = c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const unsigned char d = static_cast<unsigned char>(s[at + i]);
    if ((d & 0xC0) != 0x80) return 0;
    v = v << 6 | (d & 0x3F);
  }
  // The smallest value that needs n bytes, indexed by n; anything less is overlong.
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  value = v;
  return n;
}

}  // namespace

std::string terminal_safe(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    char32_t value = c;
    const size_t n = c < 0x80 ? 1 : utf8_length(bytes, at, value);
    // U+0080 to U+009F are controls even when well formed: C2 9B comes out as \xC2\x9B.
    if (n > 0 && value >= 0x20 && (value < 0x7F || value >= 0xA0)) {
      out.append(bytes, at, n);
      at += n;
      continue;
    }
    // A control character written as UTF-8 is shown byte by byte too.
    const size_t shown = n > 0 ? n : 1;
    // A malformed lead advances by one byte only, so the bytes after it are judged on their own.
    for (size_t i = 0; i < shown; ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[at + i]);
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
    at += shown;
  }
  return out;
}

}  // namespace vellux::platform
