// One search string made ready for scanning many lines: the lines are looked
// through for one of its rarer bytes (memchr, or two bytes at a time when the
// case does not count), and only there compared in full.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellux {

class LineScanner {
 public:
  static constexpr size_t none = std::string_view::npos;

  // `needle` must not be empty; when `fold` is set it is compared with the
  // upper_fold of the lines and must itself be folded.
  LineScanner(std::string_view needle, bool fold);

  // The index of the first occurrence that starts at `from` or later and lies
  // wholly within `line`, or none.
  size_t find(std::string_view line, size_t from) const;

 private:
  bool matches_at(const char* at) const;

  std::string needle_;
  bool fold_;
  size_t key_at_;             // the needle's byte that the scan looks for
  unsigned char key_, key_other_;  // that byte, and the other byte that folds to it (else key_)
};

}  // namespace vellux
