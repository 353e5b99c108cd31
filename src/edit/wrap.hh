// The word wrap of a typed line, worked out before anything changes, so that a
// wrap that cannot keep every line within 79 characters changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vellux {

constexpr int32_t wrap_length = 79;  // a line is wrapped when it reaches this length

struct WrapPlan {
  enum class Outcome {
    wrapped,      // lines below hold the result
    no_break,     // a line of more than 79 characters has no space to break at
    buffer_full,  // the carried words would need more than max_lines lines
  };
  Outcome outcome = Outcome::wrapped;
  std::string line;     // the typed line, up to its last space
  std::string carried;  // the text after that space (wrap_text)
  // The lines from the one after the typed line on, as they become: the
  // carried text in front of the next line, and where that line would pass
  // 79 characters its own last words carried on in front of the line after.
  std::vector<std::string> below;
};

// `typed` is line `line_number` with the typed character in it (79 characters
// or more). The lines below are read from text_lines.
WrapPlan plan_wrap(const std::string& typed, int32_t line_number);

}  // namespace vellux
