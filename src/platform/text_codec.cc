#include "platform/text_codec.hh"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.hh"

namespace vellux::platform {

namespace {

constexpr uint64_t high_bits = 0x8080808080808080ULL;

uint64_t load8(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The code page 437 code of each character below U+10000 (0: none; the
// characters below 128 are themselves).
const std::array<unsigned char, 0x10000>& cp437_codes() {
  static const std::array<unsigned char, 0x10000> codes = [] {
    std::array<unsigned char, 0x10000> t{};
    for (int code = 128; code < 256; ++code)
      t[cp437_char(static_cast<unsigned char>(code))] = static_cast<unsigned char>(code);
    return t;
  }();
  return codes;
}

// The length of the character a lead byte starts (0: no lead byte), and the
// range its second byte must lie in (no overlong forms, no surrogates,
// nothing past U+10FFFF).
struct Lead {
  unsigned char length, low, high;
};
constexpr Lead lead_of(unsigned char c) {
  if (c < 0xC2) return {0, 0, 0};
  if (c < 0xE0) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c < 0xF0) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c < 0xF4) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The code page 437 code of the character of two or three bytes at p, and its
// length; 0 where the bytes are none that code page 437 holds. Continuation
// bytes are checked, so that bytes changed since they were scanned never
// swallow a line end.
inline unsigned char decode_one(const std::array<unsigned char, 0x10000>& codes, const unsigned char* p,
                                const unsigned char* end, size_t& length) {
  const unsigned char c = *p;
  if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
    length = 2;
    return codes[(c & 0x1Fu) << 6 | (p[1] & 0x3Fu)];
  }
  if (c >= 0xE0 && c < 0xF0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    length = 3;
    return codes[(c & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu)];
  }
  return 0;
}

}  // namespace

void Utf8Scan::add(const char* bytes, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + n;
  if (!valid_) return;
  // A character cut at the end of the piece before: completed from this one.
  if (cut_size_ > 0) {
    unsigned char joined[8];
    std::memcpy(joined, cut_, cut_size_);
    const size_t taken = std::min<size_t>(4, n);
    std::memcpy(joined + cut_size_, p, taken);
    const size_t had = cut_size_;
    cut_size_ = 0;
    const size_t length = lead_of(joined[0]).length;
    if (had + taken < length) {  // still cut: keep all of it
      std::memcpy(cut_, joined, had + taken);
      cut_size_ = had + taken;
      return;
    }
    Utf8Scan one;
    one.add(reinterpret_cast<const char*>(joined), length);
    if (!one.valid_ || one.cut_size_ > 0) {
      valid_ = false;
      return;
    }
    multi_byte_ = true;
    beyond_ = beyond_ || one.beyond_;
    p += length - had;
  }
  const auto& codes = cp437_codes();
  while (p < end) {
    // The ASCII before the next byte of 128 or more, eight bytes at a time.
    if (end - p >= 8) {
      const uint64_t high = load8(p) & high_bits;
      if (high == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(high) / 8;
    } else if (*p < 0x80) {
      ++p;
      continue;
    }
    const unsigned char c = *p;
    // Two bytes, the most common: no range to check but the lead's.
    if (c >= 0xC2 && c < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      multi_byte_ = true;
      beyond_ = beyond_ || codes[(c & 0x1Fu) << 6 | (p[1] & 0x3Fu)] == 0;
      p += 2;
      continue;
    }
    const Lead lead = lead_of(c);
    if (lead.length == 0) {
      valid_ = false;
      return;
    }
    if (static_cast<size_t>(end - p) < lead.length) {  // cut at the end: checked with the next piece
      for (const unsigned char* q = p + 1; q < end; ++q)
        if ((*q & 0xC0) != 0x80 || (q == p + 1 && (*q < lead.low || *q > lead.high))) {
          valid_ = false;
          return;
        }
      cut_size_ = static_cast<size_t>(end - p);
      std::memcpy(cut_, p, cut_size_);
      return;
    }
    if (p[1] < lead.low || p[1] > lead.high) {
      valid_ = false;
      return;
    }
    for (size_t k = 2; k < lead.length; ++k)
      if ((p[k] & 0xC0) != 0x80) {
        valid_ = false;
        return;
      }
    multi_byte_ = true;
    if (lead.length == 4) {
      beyond_ = true;
    } else if (lead.length == 3) {
      beyond_ = beyond_ || codes[(c & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu)] == 0;
    } else {
      beyond_ = beyond_ || codes[(c & 0x1Fu) << 6 | (p[1] & 0x3Fu)] == 0;
    }
    p += lead.length;
  }
}

void Utf8Scan::finish() {
  if (cut_size_ > 0) valid_ = false;
  cut_size_ = 0;
}

bool has_high_byte(const char* bytes, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 32 <= n; i += 32) any |= load8(p + i) | load8(p + i + 8) | load8(p + i + 16) | load8(p + i + 24);
  for (; i < n; ++i) any |= p[i];
  return (any & high_bits) != 0;
}

size_t decode_utf8_cp437(const char* bytes, size_t n, char* into) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  const unsigned char* const end = p + n;
  unsigned char* const base = reinterpret_cast<unsigned char*>(into);
  unsigned char* out = base;
  const auto& codes = cp437_codes();
  while (p < end) {
    if (end - p >= 8) {
      const uint64_t w = load8(p);
      const uint64_t high = w & high_bits;
      // Eight bytes stored at once, of which the ASCII in front of the next
      // character counts (out never passes p, so they fit).
      std::memcpy(out, &w, 8);
      if (high == 0) {
        out += 8;
        p += 8;
        continue;
      }
      const int ascii = std::countr_zero(high) / 8;
      out += ascii;
      p += ascii;
    } else if (*p < 0x80) {
      *out++ = *p++;
      continue;
    }
    const unsigned char c = *p;
    size_t length = 1;
    const unsigned char code = decode_one(codes, p, end, length);
    if (code == 0) {  // not a character code page 437 holds: left as it is
      *out++ = c;
      ++p;
      continue;
    }
    *out++ = code;
    p += length;
  }
  return static_cast<size_t>(out - base);
}

namespace {

// Decoding where the bytes lie, for long texts: once out lies eight bytes
// behind p (after a few characters) the ASCII goes eight bytes at a time.
size_t decode_in_place(unsigned char* base, size_t n) {
  const unsigned char* p = base;
  const unsigned char* const end = base + n;
  unsigned char* out = base;
  const auto& codes = cp437_codes();
  while (p < end) {
    if (end - p >= 8 && p - out >= 8) {
      const uint64_t w = load8(p);
      std::memcpy(out, &w, 8);  // bytes already read: out + 8 <= p
      const uint64_t high = w & high_bits;
      const int ascii = high == 0 ? 8 : std::countr_zero(high) / 8;
      out += ascii;
      p += ascii;
      if (ascii == 8) continue;
    }
    const unsigned char c = *p;
    size_t length = 1;
    const unsigned char code = decode_one(codes, p, end, length);
    if (code == 0) {  // ASCII, or not a character code page 437 holds: left as it is
      *out++ = c;
      ++p;
      continue;
    }
    *out++ = code;
    p += length;
  }
  return static_cast<size_t>(out - base);
}

}  // namespace

size_t decode_utf8_cp437(char* bytes, size_t n) {
  // Nothing moves up to the first byte of 128 or more.
  size_t first = 0;
  while (n - first >= 8 && (load8(reinterpret_cast<const unsigned char*>(bytes) + first) & high_bits) == 0) first += 8;
  while (first < n && static_cast<unsigned char>(bytes[first]) < 0x80) ++first;
  if (first == n) return n;
  // A line is decoded beside and copied back, one place serving all of
  // them; a long text where it lies.
  constexpr size_t room = size_t{1} << 16;
  if (n - first > room) return first + decode_in_place(reinterpret_cast<unsigned char*>(bytes) + first, n - first);
  thread_local std::string beside(room, '\0');
  const size_t decoded = decode_utf8_cp437(bytes + first, n - first, beside.data());
  std::memcpy(bytes + first, beside.data(), decoded);
  return first + decoded;
}

void encode_cp437_utf8(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size() * 2);
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      append_utf8(out, cp437_char(c));
    }
  }
}

bool unix_format_setting() {
  const char* setting = std::getenv("VELLUX_FORMAT");
  if (setting == nullptr || *setting == '\0' || std::strcmp(setting, "dos") == 0) return false;
  if (std::strcmp(setting, "unix") == 0) return true;
  static bool warned = false;
  if (!warned) std::fprintf(stderr, "vellux: VELLUX_FORMAT=\"%s\" is neither dos nor unix; using dos\n", setting);
  warned = true;
  return false;
}

}  // namespace vellux::platform
