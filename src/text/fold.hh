// The upper-case fold used by case-blind search and the utilities' alerts.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vellux {

namespace detail {
constexpr std::array<unsigned char, 256> make_fold_table() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c & ~0x20);
  t[0x81] = 0x9A;  // ü Ü
  t[0x82] = 0x90;  // é É
  t[0x84] = 0x8E;  // ä Ä
  t[0x86] = 0x8F;  // å Å
  t[0x87] = 0x80;  // ç Ç
  t[0x91] = 0x92;  // æ Æ
  t[0x94] = 0x99;  // ö Ö
  t[0xA4] = 0xA5;  // ñ Ñ
  return t;
}
}  // namespace detail

// Each byte's capital: a-z and the code page 437 letters with a capital
// (ü é ä å ç æ ö ñ); every other byte is itself. Scanners index it directly.
inline constexpr std::array<unsigned char, 256> fold_table = detail::make_fold_table();

// Each byte folded on its own; the result has the same length.
inline char fold_byte(char c) { return static_cast<char>(fold_table[static_cast<unsigned char>(c)]); }
std::string upper_fold(std::string_view s);

}  // namespace vellux
