// The scan of many lines as runs of their stored bytes, and Replace All in
// one pass of it, against the plainest search and step-by-step replacing of
// a vector of strings: random texts of a few letters (so that occurrences
// are everywhere, across line ends and across the ends of the runs too),
// loaded in place with CR LF, LF or nothing between the lines, then edited
// so that the runs break.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "search/replace.hh"
#include "search/scan.hh"
#include "text/fold.hh"
#include "text/line_store.hh"
#include "support/image_lines.hh"

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

const char letters[] = {'a', 'b', 'A', 'B', ' ', '\x81', '\x9A', '\r'};

std::string random_text(std::mt19937& rng, size_t length) {
  std::string s(length, ' ');
  for (char& c : s) c = letters[rng() % sizeof letters];
  return s;
}

// The lines read into image blocks, one after another, with a random line end
// after each (none: a long line broken up).
void load(LineStore& store, const Lines& lines, std::mt19937& rng) {
  test::load_image_lines(store, static_cast<int>(lines.size()) * 2, lines, [&](size_t) -> std::string_view {
    return rng() % 4 == 0 ? (rng() % 2 ? "\n" : "") : "\r\n";
  });
}

bool model_find(const Lines& lines, const std::string& needle, bool fold, int first, size_t from, int last,
                LineHit& hit) {
  for (int line = std::max(first, 0); line <= last && line < static_cast<int>(lines.size()); ++line, from = 0) {
    const std::string seen = fold ? upper_fold(lines[line]) : lines[line];
    if (line != first) from = 0;
    const size_t at = seen.find(needle, from);
    if (at != std::string::npos) {
      hit = {line, at};
      return true;
    }
  }
  return false;
}

TEST(RunSearch, MatchesThePlainSearchOfEveryLine) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int count = seed <= 3 ? 3000 : 60000;  // the larger ones fill more than one block
    Lines lines;
    for (int i = 0; i < count; ++i) lines.push_back(random_text(rng, rng() % 8 == 0 ? 0 : rng() % 90));
    LineStore store;
    load(store, lines, rng);
    // Edits break the runs: lines in slots, long lines, empty lines, lines
    // inserted and removed.
    for (int n = 0; n < count / 20; ++n) {
      const int i = static_cast<int>(rng() % lines.size());
      const unsigned pick = rng() % 10;
      if (pick < 5) {
        lines[i] = random_text(rng, rng() % 60);
        store.set(i, lines[i]);
      } else if (pick < 6) {
        lines[i] = random_text(rng, 4097 + rng() % 3000);
        store.set(i, lines[i]);
      } else if (pick < 8) {
        lines.insert(lines.begin() + i, random_text(rng, rng() % 30));
        store.insert_at(i, lines[i]);
      } else {
        lines.erase(lines.begin() + i);
        store.remove_at(i);
      }
    }
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) ASSERT_EQ(store.view(i), lines[i]);

    RunSearch search;
    const int end = static_cast<int>(lines.size()) + 5;
    for (int n = 0; n < 300; ++n) {
      const bool fold = rng() % 2;
      std::string needle = random_text(rng, 1 + rng() % (n % 10 == 0 ? 40 : 5));
      if (n % 7 == 0) needle += "ab" + std::string(rng() % 3, 'A');  // rarer, so the scan runs far
      if (fold) needle = upper_fold(needle);
      const LineScanner scanner(needle, fold);
      const int first = static_cast<int>(rng() % end);
      const int last = rng() % 4 == 0 ? first + static_cast<int>(rng() % 50) : end;
      const size_t from = rng() % 100;
      LineHit want{-1, 0}, got{-1, 0};
      const bool expected = model_find(lines, needle, fold, first, from, last, want);
      ASSERT_EQ(search.find(store, scanner, first, from, last, got), expected)
          << "needle " << needle << " from line " << first << " at " << from << " to " << last;
      if (expected) {
        ASSERT_EQ(got.line, want.line) << needle;
        ASSERT_EQ(got.at, want.at) << needle;
      }
    }
  }
}

// Replace All as its steps are defined, one search from the character after
// the cursor and one replacement at a time, on the vector: the steps taken,
// the line-length questions asked (where), and the cursor at the end.
struct Replaced {
  int steps = 0;
  std::vector<std::pair<int, size_t>> questions;
  int line = -1;
  size_t next = 0;
};

// The answer to the line-length question for an occurrence: OK for some, Abort for others.
bool cut_answer(int line, size_t at) { return (line * 7 + static_cast<int>(at)) % 3 != 0; }

Replaced model_replace_all(Lines& lines, const std::string& needle, bool fold, const std::string& by, int first,
                           size_t from, int last) {
  Replaced r;
  LineHit hit{};
  for (int line = first; model_find(lines, needle, fold, line, from, last, hit);) {
    ++r.steps;
    std::string& text = lines[static_cast<size_t>(hit.line)];
    std::string changed = text.substr(0, hit.at) + by + text.substr(hit.at + needle.size());
    line = r.line = hit.line;
    from = r.next = hit.at + 1;
    if (changed.size() >= 80) {
      r.questions.emplace_back(hit.line, hit.at);
      if (!cut_answer(hit.line, hit.at)) continue;  // passed by one character
      changed.resize(79);
    }
    text = changed;
    from = r.next = std::min(hit.at + 1 + by.size(), size_t{79});
  }
  return r;
}

// What the one pass reports, some lines taken one step at a time.
class Recorder final : public ReplaceSteps {
 public:
  explicit Recorder(unsigned seed) : rng_(seed) {}
  Replaced r;
  bool one_by_one() override { return rng_() % 4 == 0; }
  void found(int line, size_t at) override {
    ++r.steps;
    r.line = line;
    at_ = at;
  }
  bool cut() override {
    r.questions.emplace_back(r.line, at_);
    return cut_answer(r.line, at_);
  }
  void replaced(int line, size_t next, bool) override {
    r.line = line;
    r.next = next;
  }
  void replaced_unseen(int line, int count, size_t, size_t next) override {
    r.steps += count;
    r.line = line;
    r.next = next;
  }

 private:
  std::mt19937 rng_;
  size_t at_ = 0;
};

TEST(RunSearch, ReplaceAllInOnePassTakesEveryStepOfThePlainLoop) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int count = seed <= 6 ? 2000 : 60000;  // the larger ones fill more than one block
    Lines text;
    for (int i = 0; i < count; ++i) {
      const unsigned pick = rng() % 10;  // mostly short, some at the length limit or over it
      text.push_back(random_text(rng, pick == 0 ? 0 : pick < 7 ? rng() % 40 : pick < 9 ? 70 + rng() % 10 : 80 + rng() % 10));
    }
    for (int trial = 0; trial < (count > 10000 ? 3 : 12); ++trial) {
      const bool fold = rng() % 2;
      std::string needle = random_text(rng, 1 + rng() % 3);
      if (fold) needle = upper_fold(needle);
      const std::string by = random_text(rng, rng() % 5);  // longer, shorter, empty, holding the needle
      const int first = static_cast<int>(rng() % 50);
      const size_t from = rng() % 90;
      const int last = trial % 4 == 0 ? first + static_cast<int>(rng() % 300) : count - 1;
      SCOPED_TRACE("needle " + needle + " by " + by + (fold ? " folded" : ""));

      LineStore store;
      load(store, text, rng);
      Lines want = text;
      const Replaced expected = model_replace_all(want, needle, fold, by, first, from, last);
      RunSearch search;
      Recorder got(seed * 100 + static_cast<unsigned>(trial));
      replace_all_in(store, search, LineScanner(needle, fold), by, first, from, last, got);
      ASSERT_EQ(got.r.steps, expected.steps);
      ASSERT_EQ(got.r.questions, expected.questions);
      if (expected.steps > 0) {
        ASSERT_EQ(got.r.line, expected.line);
        ASSERT_EQ(got.r.next, expected.next);
      }
      for (int i = 0; i < count; ++i) ASSERT_EQ(store.view(i), want[static_cast<size_t>(i)]) << "line " << i;
    }
  }
}

// Strings of every length around the scan's 32- and 64-byte steps, from every
// start, against std::string::find over the (folded) bytes.
TEST(LineScanner, AgreesWithFindOverLongStretches) {
  std::mt19937 rng(11);
  for (size_t length = 0; length < 200; ++length)
    for (int round = 0; round < 6; ++round) {
      const bool fold = round % 2;
      const std::string bytes = random_text(rng, length);
      std::string needle = random_text(rng, 1 + rng() % 4);
      if (fold) needle = upper_fold(needle);
      const LineScanner scanner(needle, fold);
      const std::string seen = fold ? upper_fold(bytes) : bytes;
      for (size_t from = 0; from <= length + 1; ++from)
        ASSERT_EQ(scanner.find(bytes, from), seen.find(needle, from))
            << needle << " in " << bytes << " from " << from << (fold ? " folded" : "");
    }
}

}  // namespace
}  // namespace vellux
