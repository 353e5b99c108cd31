// Replace All in one pass over the text: the run scan finds the occurrences
// as the steps of a search from after the cursor would find them, one after
// another, and each line that holds some is rebuilt and stored once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellux {

class LineStore;
class LineScanner;
class RunSearch;

// The line with `by` in place of the `size` characters at `at` (fewer where
// the line ends first), into out; false when that is longer than a text line
// may be (text_columns).
bool replaced_line(std::string_view line, size_t at, size_t size, std::string_view by, std::string& out);

// What the editor does around the replacing, in the order of the steps.
class ReplaceSteps {
 public:
  // Asked before each line with occurrences: true when they are to be found
  // and replaced one step at a time, through found() and replaced() (for a
  // step that is to be shown as it happens, or one that asks a question).
  virtual bool one_by_one() = 0;
  // One step found the occurrence at `at` of `line`.
  virtual void found(int line, size_t at) = 0;
  // Its replacement would make the line too long: true keeps the first
  // text_columns characters, false leaves this occurrence as it is.
  virtual bool cut() = 0;
  // The occurrence was replaced (`changed`) or left; the next search on the
  // line starts at `next`, where the cursor now stands.
  virtual void replaced(int line, size_t next, bool changed) = 0;
  // `count` steps on `line` at once, none shown and none asking: the last one
  // found at `at` of the line as it is now, the next search from `next`.
  virtual void replaced_unseen(int line, int count, size_t at, size_t next) = 0;

 protected:
  ~ReplaceSteps() = default;
};

// Replace All of the scanner's string by `by` in lines first..last, starting
// on line `first` at `from`: every step is the one a search from the
// character after the cursor, followed by a replacement, would take (the
// cursor after the inserted text, held within text_columns; an occurrence
// left in place is passed by one character).
void replace_all_in(LineStore& lines, RunSearch& search, const LineScanner& scanner, std::string_view by, int first,
                    size_t from, int last, ReplaceSteps& steps);

}  // namespace vellux
