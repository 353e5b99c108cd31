#include "text/fold.hh"

#include <array>

namespace vellux {

namespace {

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

constexpr auto fold_table = make_fold_table();

}  // namespace

char fold_byte(char c) {
  return static_cast<char>(fold_table[static_cast<unsigned char>(c)]);
}

std::string upper_fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = fold_byte(c);
  return out;
}

}  // namespace vellux
