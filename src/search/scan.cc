#include "search/scan.hh"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/fold.hh"
#include "text/line_store.hh"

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
  const auto score = [&](size_t i) {
    const unsigned char c = static_cast<unsigned char>(needle_[i]);
    return commonness[c] + (fold && partners[c] != c ? commonness[partners[c]] : 0);
  };
  key_at_ = 0;
  int best = 1 << 30;
  for (size_t i = 0; i < needle_.size(); ++i)
    if (score(i) < best) {
      best = score(i);
      key_at_ = i;
    }
  // The second byte: the end of the needle farther from the first.
  const size_t last = needle_.empty() ? 0 : needle_.size() - 1;
  pair_at_ = key_at_ >= last - key_at_ ? 0 : last;
  const auto byte = [&](size_t i) { return needle_.empty() ? 0 : static_cast<unsigned char>(needle_[i]); };
  key_ = key_other_ = byte(key_at_);
  pair_ = pair_other_ = byte(pair_at_);
  if (fold) {
    key_other_ = partners[key_];
    pair_other_ = partners[pair_];
  }
}

bool LineScanner::matches_at(const char* at) const {
  if (!fold_) {
    // A loop, not memcmp: the strings are short, and a call costs more than
    // the compare (a scan with many hits does this often).
    for (size_t i = 0; i < needle_.size(); ++i)
      if (at[i] != needle_[i]) return false;
    return true;
  }
  for (size_t i = 0; i < needle_.size(); ++i)
    if (fold_table[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(needle_[i])) return false;
  return true;
}

// Candidates start at from..last; their key bytes lie key_at_ further on.
size_t LineScanner::find_bytewise(const char* base, size_t from, size_t last) const {
  const char* p = base + from + key_at_;
  const char* end = base + last + key_at_ + 1;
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

#if defined(__x86_64__)
namespace {

// The two looked-for bytes (each with its other case) at their distance:
// which of 32 candidates have both, one bit each.
template <bool Fold>
struct Candidates {
  size_t key_at, pair_at;
  __m256i key, key_other, pair, pair_other;

  __attribute__((target("avx2"))) uint32_t at(const char* start) const {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + key_at));
    const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + pair_at));
    __m256i kk = _mm256_cmpeq_epi8(k, key), qq = _mm256_cmpeq_epi8(q, pair);
    if constexpr (Fold) {
      kk = _mm256_or_si256(kk, _mm256_cmpeq_epi8(k, key_other));
      qq = _mm256_or_si256(qq, _mm256_cmpeq_epi8(q, pair_other));
    }
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(kk, qq)));
  }
};

const bool has_avx2 = __builtin_cpu_supports("avx2");

}  // namespace

// 64 candidates a step while they last, then 32, then the last 32
// (overlapping those already seen, which are masked off). There are more
// than 32 candidates.
template <bool Fold>
__attribute__((target("avx2"))) size_t LineScanner::find_avx2(const char* base, size_t from, size_t last) const {
  const auto byte = [](unsigned char c) { return static_cast<char>(c); };
  const Candidates<Fold> block{key_at_,
                               pair_at_,
                               _mm256_set1_epi8(byte(key_)),
                               _mm256_set1_epi8(byte(key_other_)),
                               _mm256_set1_epi8(byte(pair_)),
                               _mm256_set1_epi8(byte(pair_other_))};
  const auto take = [&](size_t at, uint64_t bits) -> size_t {
    for (; bits != 0; bits &= bits - 1) {
      const size_t start = at + static_cast<size_t>(__builtin_ctzll(bits));
      if (matches_at(base + start)) return start;
    }
    return none;
  };
  size_t at = from;
  for (; at <= last && last - at >= 63; at += 64) {
    const uint64_t bits = block.at(base + at) | uint64_t{block.at(base + at + 32)} << 32;
    const size_t found = bits != 0 ? take(at, bits) : none;
    if (found != none) return found;
  }
  if (at <= last && last - at >= 31) {
    const size_t found = take(at, block.at(base + at));
    if (found != none) return found;
    at += 32;
  }
  if (at > last) return none;
  const size_t begin = last + 1 - 32;  // not before from: there are more than 32 candidates
  return take(begin, uint64_t{block.at(base + begin)} >> (at - begin) << (at - begin));
}
#endif

size_t LineScanner::find(std::string_view bytes, size_t from) const {
  const size_t m = needle_.size();
  if (m == 0 || bytes.size() < m || from > bytes.size() - m) return none;
  const size_t last = bytes.size() - m;  // the last candidate
#if defined(__x86_64__)
  if (has_avx2 && last - from >= 32) return fold_ ? find_avx2<true>(bytes.data(), from, last) : find_avx2<false>(bytes.data(), from, last);
#endif
  return find_bytewise(bytes.data(), from, last);
}

bool RunSearch::find(const LineStore& lines, const LineScanner& scanner, int first, size_t from, int last,
                     LineHit& hit) {
  const size_t m = scanner.size();
  // The first run as long as the last search's scan (Replace All finds its
  // occurrences about as far apart), the runs growing as the search goes on.
  size_t budget = std::clamp(last_scanned_, size_t{256}, size_t{64} << 10);
  size_t scanned = 0;
  for (int line = first; line <= last;) {
    size_t count = 0;
    const std::string_view run = lines.run_from(line, last, budget, starts_, ends_, count);
    if (count == 0) return false;  // the lines from here on are empty
    size_t pos = std::min(from, size_t{ends_[0]});
    for (;;) {
      const size_t at = scanner.find(run, pos);
      if (at == LineScanner::none) break;
      // The line whose end is past the hit: the occurrence is there, or in
      // the bytes between two lines, or across a line's end.
      const size_t k = static_cast<size_t>(std::upper_bound(ends_.begin(), ends_.begin() + count, at) - ends_.begin());
      if (starts_[k] > at) {
        pos = starts_[k];
      } else if (at + m > ends_[k]) {
        pos = ends_[k];
      } else {
        hit = {line + static_cast<int>(k), at - starts_[k]};
        last_scanned_ = scanned + at;
        return true;
      }
    }
    scanned += run.size();
    line += static_cast<int>(count);
    from = 0;
    if (run.size() >= budget) budget = std::min(budget * 2, size_t{1} << 20);  // cut short by the budget
  }
  last_scanned_ = scanned;
  return false;
}

bool RunSearch::run_hits(const LineStore& lines, const LineScanner& scanner, int& line, size_t from, int last,
                         std::vector<LineHit>& hits) {
  hits.clear();
  if (line > last) return false;
  size_t count = 0;
  const std::string_view run = lines.run_from(line, last, size_t{256} << 10, starts_, ends_, count);
  if (count == 0) return false;
  const size_t m = scanner.size();
  size_t k = 0;  // hits come in order: the line of the next is k or one after
  for (size_t pos = std::min(from, size_t{ends_[0]});;) {
    const size_t at = scanner.find(run, pos);
    if (at == LineScanner::none) break;
    // The first line from k on whose end is past the hit: steps doubling
    // from k (the next hit is mostly a few lines on), then halving.
    if (ends_[k] <= at) {
      size_t step = 1;
      while (k + step < count && ends_[k + step] <= at) {
        k += step;
        step *= 2;
      }
      k = static_cast<size_t>(std::upper_bound(ends_.begin() + static_cast<ptrdiff_t>(k + 1),
                                               ends_.begin() + static_cast<ptrdiff_t>(std::min(k + step, count)), at) -
                              ends_.begin());
    }
    const size_t start = starts_[k], end = ends_[k];
    if (start > at) {
      pos = start;  // between two lines
    } else if (at + m > end) {
      pos = end;  // across a line's end
    } else {
      hits.push_back({line + static_cast<int>(k), at - start});
      pos = std::min(at + m + 1, end);
    }
  }
  line += static_cast<int>(count);
  return true;
}

}  // namespace vellux
