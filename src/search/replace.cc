#include "search/replace.hh"

#include <algorithm>
#include <cstring>
#include <vector>

#include "screen/window.hh"
#include "search/scan.hh"
#include "text/line_store.hh"

namespace vellux {

namespace {

constexpr size_t longest = text_columns;
constexpr size_t none = std::string_view::npos;

// The cursor after a replacement at `at`: on the first character after the
// inserted text, held within the text's columns.
size_t after(size_t at, std::string_view by) { return std::min(at + 1 + by.size(), longest); }

// The steps on `line` from the occurrence at `at` on, one at a time, each
// searching the line as the one before left it.
void step_by_step(LineStore& lines, const LineScanner& scanner, std::string_view by, int line, size_t at,
                  ReplaceSteps& steps, std::string& changed) {
  for (;;) {
    steps.found(line, at);
    size_t next = at + 1;
    const bool fits = replaced_line(lines.view(line), at, scanner.size(), by, changed);
    const bool change = fits || steps.cut();
    if (change) {
      if (!fits) changed.resize(longest);
      lines.set(line, changed);
      next = after(at, by);
    }
    steps.replaced(line, next, change);
    at = scanner.find(lines.view(line), next);
    if (at == LineScanner::none) return;
  }
}

// All the occurrences of one line at once, from the hits the run scan found
// on it, into out (room for a text line): the new length, or none when the
// line would be too long after any of the steps (its length moves the same
// way with each, so the first and the last tell).
size_t all_at_once(std::string_view line, const LineHit* hits, size_t count, size_t m, std::string_view by,
                   char* out) {
  const auto grown = static_cast<ptrdiff_t>(by.size()) - static_cast<ptrdiff_t>(m);
  const auto length = static_cast<ptrdiff_t>(line.size());
  if (length + grown > static_cast<ptrdiff_t>(longest) ||
      length + grown * static_cast<ptrdiff_t>(count) > static_cast<ptrdiff_t>(longest))
    return none;
  char* to = out;
  size_t kept = 0;  // the line's characters up to here are in out
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(to, line.data() + kept, hits[i].at - kept);
    to += hits[i].at - kept;
    std::memcpy(to, by.data(), by.size());
    to += by.size();
    kept = hits[i].at + m;
  }
  std::memcpy(to, line.data() + kept, line.size() - kept);
  return static_cast<size_t>(to - out) + line.size() - kept;
}

}  // namespace

bool replaced_line(std::string_view line, size_t at, size_t size, std::string_view by, std::string& out) {
  const size_t head = std::min(at, line.size());
  const size_t tail = std::min(head + size, line.size());
  out.assign(line.substr(0, head));
  out.append(by).append(line.substr(tail));
  return out.size() <= longest;
}

void replace_all_in(LineStore& lines, RunSearch& search, const LineScanner& scanner, std::string_view by, int first,
                    size_t from, int last, ReplaceSteps& steps) {
  std::vector<LineHit> hits;  // of one run
  std::string changed;
  char built[longest];
  const size_t m = scanner.size();
  // A run's hits are all found before its lines change: a change may move
  // the bytes the run views.
  for (int line = first; search.run_hits(lines, scanner, line, from, last, hits); from = 0) {
    for (size_t i = 0; i < hits.size();) {
      const int n = hits[i].line;
      size_t j = i + 1;
      while (j < hits.size() && hits[j].line == n) ++j;
      size_t length = none;
      if (!steps.one_by_one()) length = all_at_once(lines.view(n), &hits[i], j - i, m, by, built);
      if (length != none) {
        lines.set(n, {built, length});
        const size_t at = hits[j - 1].at + (j - 1 - i) * by.size() - (j - 1 - i) * m;
        steps.replaced_unseen(n, static_cast<int>(j - i), at, after(at, by));
      } else {
        step_by_step(lines, scanner, by, n, hits[i].at, steps, changed);
      }
      i = j;
    }
  }
}

}  // namespace vellux
