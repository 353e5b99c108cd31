#include <string>

#include "edit/modes.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "text/document.hh"

namespace vellux {

namespace {

constexpr int32_t goto_row = 15;  // the target line stands on the window's 13th row

int32_t page_count() {
  const int32_t length = text_length < 1 ? 1 : text_length;
  return lines_used / length + (lines_used % length != 0 ? 1 : 0);
}

}  // namespace

void goto_command() {
  if (lines_used <= 1) {
    show_alert(Sound::bell, 1, "||Nowhere to Go! ", 1, "_Abort");
    return;
  }
  cur_col = 1;
  cur_row = goto_row;
  if (text_mode) {
    goto_page_input = input_line("Goto Page #", goto_page_input, 3);
    const int32_t page = check_number(goto_page_input, 1, page_count());
    if (page != 0) cur_line = (page - 1) * (text_length < 1 ? 1 : text_length) + 1;
  } else {
    const int32_t digits = static_cast<int32_t>(std::to_string(lines_used).size());
    goto_line_input = input_line("Goto Line #", goto_line_input, digits);
    const int32_t line = check_number(goto_line_input, 1, lines_used);
    if (line != 0) cur_line = line;
  }
  // Near the top the window shows the text from its first line.
  if (cur_line < cur_row) cur_row = cur_line + 2;
  redraw_window();
}

}  // namespace vellux
