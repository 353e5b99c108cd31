#include "search/scan.hh"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/fold.hh"

namespace vellux {

namespace {

// How common a byte is in ordinary text, higher for more common: the scan
// looks for the needle's least common byte, so that it stops rarely.
constexpr std::array<uint8_t, 256> make_commonness() {
  std::array<uint8_t, 256> t{};
  const char order[] = " etaoinsrhldcumfpgwybvkxjqz";  // most common first
  const int n = sizeof order - 1;
  for (int i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(order[i]);
    t[c] = static_cast<uint8_t>(2 * (n - i) + 10);
    if (c >= 'a' && c <= 'z') t[c & ~0x20] = static_cast<uint8_t>((n - i) / 2 + 5);
  }
  for (int c = '0'; c <= '9'; ++c) t[c] = 8;
  t['.'] = t[','] = 9;
  return t;
}
constexpr auto commonness = make_commonness();

// For each capital, the small letter that folds to it; every other byte is
// its own partner.
constexpr std::array<unsigned char, 256> make_partners() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
  for (int c = 0; c < 256; ++c)
    if (fold_table[c] != c) t[fold_table[c]] = static_cast<unsigned char>(c);
  return t;
}
constexpr auto partners = make_partners();

// The first byte in [p, end) that is a or b, or nullptr: eight bytes at a
// time, each tested for a zero after an exclusive-or with a and with b.
const char* find_either(const char* p, const char* end, unsigned char a, unsigned char b) {
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const uint64_t wa = ones * a, wb = ones * b;
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t xa = w ^ wa, xb = w ^ wb;
    if ((((xa - ones) & ~xa) | ((xb - ones) & ~xb)) & highs) break;
    p += 8;
  }
  for (; p < end; ++p)
    if (static_cast<unsigned char>(*p) == a || static_cast<unsigned char>(*p) == b) return p;
  return nullptr;
}

}  // namespace

LineScanner::LineScanner(std::string_view needle, bool fold) : needle_(needle), fold_(fold) {
  key_at_ = 0;
  int best = 1 << 30;
  for (size_t i = 0; i < needle_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(needle_[i]);
    const int score = commonness[c] + (fold && partners[c] != c ? commonness[partners[c]] : 0);
    if (score < best) {
      best = score;
      key_at_ = i;
    }
  }
  key_ = key_other_ = needle_.empty() ? 0 : static_cast<unsigned char>(needle_[key_at_]);
  if (fold) key_other_ = partners[key_];
}

bool LineScanner::matches_at(const char* at) const {
  if (!fold_) return std::memcmp(at, needle_.data(), needle_.size()) == 0;
  for (size_t i = 0; i < needle_.size(); ++i)
    if (fold_table[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(needle_[i])) return false;
  return true;
}

size_t LineScanner::find(std::string_view line, size_t from) const {
  const size_t m = needle_.size();
  if (m == 0 || line.size() < m || from > line.size() - m) return none;
  const char* base = line.data();
  // Candidates start at from..last; their key bytes lie key_at_ further on.
  const char* p = base + from + key_at_;
  const char* end = base + (line.size() - m) + key_at_ + 1;
  while (p < end) {
    const char* hit = key_ == key_other_
                          ? static_cast<const char*>(std::memchr(p, key_, static_cast<size_t>(end - p)))
                          : find_either(p, end, key_, key_other_);
    if (!hit) return none;
    const char* start = hit - key_at_;
    if (matches_at(start)) return static_cast<size_t>(start - base);
    p = hit + 1;
  }
  return none;
}

}  // namespace vellux
