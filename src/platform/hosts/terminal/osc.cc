/*
 * Builds whole escape strings and sends nothing: the title is filtered by character, the clipboard
 * text only encoded, as base64 output holds no control byte.
 */
#include "platform/hosts/terminal/osc.hh"

#include "platform/codepage.hh"

namespace vellux::platform {

std::string title_sequence(const std::string& utf8) {
  std::string clean;
  size_t at = 0;
  while (at < utf8.size()) {
    const char32_t c = next_utf8(utf8, at);
    // Tested on the decoded character because a byte test would break letters: À is C3 80.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // C0, DEL and C1 controls
    append_utf8(clean, c);
  }
  return "\x1b]2;" + clean + "\x07";
}

std::string clipboard_sequence(const std::string& utf8) { return "\x1b]52;c;" + base64(utf8) + "\x07"; }

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the casts a negative char would sign-extend and index past the 64 digits.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], digits[v & 63]};
  }
  // One or two bytes remain: "A" (41h) makes v 410000h, digits 16 and 16, hence "QQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += {digits[v >> 18], digits[v >> 12 & 63], two ? digits[v >> 6 & 63] : '=', '='};
  }
  return out;
}

}  // namespace vellux::platform
