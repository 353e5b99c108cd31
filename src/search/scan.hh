// One search string made ready for scanning many lines: the bytes are looked
// through 32 at a time for two of its rarer bytes at once (each with its
// other case when the case does not count), and only there compared in full.
// find_in_lines scans a text's lines in long runs of their stored bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellux {

class LineStore;

class LineScanner {
 public:
  static constexpr size_t none = std::string_view::npos;

  // `needle` must not be empty; when `fold` is set it is compared with the
  // upper_fold of the lines and must itself be folded.
  LineScanner(std::string_view needle, bool fold);

  // The index of the first occurrence that starts at `from` or later and lies
  // wholly within `bytes`, or none.
  size_t find(std::string_view bytes, size_t from) const;
  size_t size() const { return needle_.size(); }

 private:
  bool matches_at(const char* at) const;
  size_t find_bytewise(const char* base, size_t from, size_t last) const;
#if defined(__x86_64__)
  template <bool Fold>
  size_t find_avx2(const char* base, size_t from, size_t last) const;
#endif

  std::string needle_;
  bool fold_;
  size_t key_at_;                  // the needle's rarest byte, looked for first
  unsigned char key_, key_other_;  // that byte, and the other byte that folds to it (else key_)
  size_t pair_at_;                 // a second byte looked for with it, far from the first
  unsigned char pair_, pair_other_;
};

// Where a search of lines found its occurrence.
struct LineHit {
  int line;
  size_t at;
};

// The first occurrence of the scanner's string in lines first..last of
// `lines` that lies wholly within one line, on line `first` starting at
// `from` or later. Runs of lines that lie one after another in storage (a
// loaded file's) are scanned as one stretch of bytes, a hit mapped back to
// its line. False when there is none.
class RunSearch {
 public:
  bool find(const LineStore& lines, const LineScanner& scanner, int first, size_t from, int last, LineHit& hit);

  // For Replace All: the occurrences in the next run of lines from `line`
  // up to `last` (on line `line` from `from`), in order, into hits: on each
  // line the first one, then each that starts at least one character after
  // the one before ends (where the next search starts once the one before is
  // replaced). `line` moves past the run. False when no lines are left (those
  // from `line` on are all empty or past `last`).
  bool run_hits(const LineStore& lines, const LineScanner& scanner, int& line, size_t from, int last,
                std::vector<LineHit>& hits);

 private:
  // The lines of the run being scanned: where each starts and ends in it.
  std::vector<uint32_t> starts_ = std::vector<uint32_t>(size_t{1} << 15), ends_ = starts_;
  size_t last_scanned_ = 0;  // bytes the last search scanned
};

}  // namespace vellux
