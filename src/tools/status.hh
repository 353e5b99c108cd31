// The word count of the Status panel.
#pragma once

#include <cstdint>
#include <string_view>

namespace vellux {

// The words of lines 1..lines_used, with the busy pointer meanwhile.
int32_t count_words();
// The words of one line: runs of bytes other than the blank (0x20).
int32_t words_in_line(std::string_view line);

}  // namespace vellux
