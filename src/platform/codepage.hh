// Code page 437 and Unicode.
#pragma once

#include <string>
#include <string_view>

namespace vellux::platform {

// The character that the screen font draws for a code (controls included:
// 12 is a female sign, 127 a house; 0 and 255 are shown as blanks).
char32_t cp437_glyph(unsigned char code);
// Text conversion: bytes below 32 and 127 stay control characters.
char32_t cp437_char(unsigned char code);
std::string cp437_to_utf8(std::string_view text);
// The code page 437 code of a character (control glyphs included), or -1.
int unicode_to_cp437(char32_t c);
// Decodes UTF-8 into code page 437; characters without a code become '?'.
std::string utf8_to_cp437(std::string_view utf8);
// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t c);
// Decodes one character at `at`, advancing it; malformed bytes give U+FFFD.
char32_t next_utf8(std::string_view text, size_t& at);
// Bytes (a file name, say) made safe to write to a terminal: control bytes
// (C0, DEL, and C1 as a byte or as UTF-8) and bytes of no UTF-8 character
// shown as \xNN, so that no escape sequence can reach the terminal.
std::string terminal_safe(std::string_view bytes);

}  // namespace vellux::platform
