#include <string>

#include "edit/rows.hh"
#include "print/layout.hh"
#include "print/print.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

void centre_line() {
  const std::string_view line = text_lines.view(cur_line);
  if (line.empty()) {
    sound_bell();
    return;
  }
  // Only blanks are trimmed; a tab or any other byte counts as text.
  const size_t first = line.find_first_not_of(' ');
  const std::string_view t =
      first == std::string_view::npos ? std::string_view() : line.substr(first, line.find_last_not_of(' ') - first + 1);
  // A text wider than the width stays at column 1.
  int32_t pad = (text_width - static_cast<int32_t>(t.size())) / 2;
  if (pad < 0) pad = 0;
  std::string centred(static_cast<size_t>(pad), ' ');
  centred += t;
  text_lines.set(cur_line, centred);
  cur_col = static_cast<int32_t>(centred.size()) + 1;
  redraw_cursor_line();
  show_cursor();  // at column 79 when the column went past it
}

void case_flip() {
  std::string line = text_lines.get(cur_line);
  if (cur_col >= 1 && cur_col <= static_cast<int32_t>(line.size())) {
    char& c = line[static_cast<size_t>(cur_col - 1)];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c & ~0x20);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c | 0x20);
    text_lines.set(cur_line, line);
    ++cur_col;
  }
  redraw_cursor_line();
  show_cursor();  // at column 79 when the column went past it
}

}  // namespace vellux
