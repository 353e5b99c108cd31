/*
 * Builds the title and clipboard commands as strings for the caller to send: a title goes in as
 * filtered text, while clipboard text goes through base64, whose alphabet holds no control byte.
 */
#include "platform/hosts/terminal/osc.hh"

#include "platform/codepage.hh"

namespace vellux::platform {

std::string title_sequence(const std::string& utf8) {
  std::string clean;
  size_t at = 0;
  while (at < utf8.size()) {
    const char32_t c = next_utf8(utf8, at);
    // Tested on decoded characters, not bytes, since UTF-8 continuation bytes also fall in
    // 0x80-0x9F.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // C0, DEL and C1 controls
    append_utf8(clean, c);
  }
  return "\x1b]2;" + clean + "\x07";
}

std::string clipboard_sequence(const std::string& utf8) {
  const std::string coded = base64(utf8);
  return "\x1b]52;c;" + coded + "\x07\x1b]52;p;" + coded + "\x07";
}

std::string clipboard_query(char selection) { return std::string("\x1b]52;") + selection + ";?\x07"; }

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the unsigned casts, bytes from 0x80 up could sign-extend over their neighbours'
    // bits.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], digits[v & 63]};
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    // One or two bytes are left; the absent ones count as zero bits, so "M" (77) gives digits 19
    // and 16, "TQ==".
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += {digits[v >> 18], digits[v >> 12 & 63], two ? digits[v >> 6 & 63] : '=', '='};
  }
  return out;
}

std::string from_base64(std::string_view coded) {
  std::string out;
  out.reserve(coded.size() / 4 * 3 + 3);
  unsigned bits = 0;
  int count = 0;
  for (const char ch : coded) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else continue;
    // The mask keeps the last four digits, so bits never needs clearing between groups.
    bits = (bits << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
    if (++count == 4) {
      out += {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8 & 255), static_cast<char>(bits & 255)};
      count = 0;
    }
  }
  // Two digits hold 12 bits, three hold 18; the shift drops the spare low 4 or 10. A lone digit is
  // under a byte and yields nothing.
  if (count >= 2) out += static_cast<char>(bits >> (6 * count - 8) & 255);
  if (count == 3) out += static_cast<char>(bits >> 2 & 255);
  return out;
}

}  // namespace vellux::platform
