#include "tools/status.hh"

#include <string>

#include "platform/pointer.hh"
#include "platform/screen.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "text/program.hh"
#include "tools/tools.hh"

namespace vellux {

int32_t words_in_line(std::string_view line) {
  // A word starts at every non-blank byte whose left neighbour is a blank or
  // the start of the line; the loop has no branches, so it vectorises.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const size_t n = line.size();
  if (n == 0) return 0;
  int32_t words = p[0] != ' ';
  for (size_t i = 1; i < n; ++i) words += (p[i] != ' ') & (p[i - 1] == ' ');
  return words;
}

int32_t count_words() {
  platform::set_pointer_shape(platform::pointer_busy);
  int32_t words = 0;
  for (int32_t i = 1; i <= lines_used; ++i) words += words_in_line(text_lines.view(i));
  platform::set_pointer_shape(platform::pointer_arrow);
  return words;
}

// The maximum lines, the lines in use and the words, in a panel that any key
// or button closes.
void status_command() {
  const int32_t words = count_words();
  open_panel(200, 120, 440, 224, colour_light_blue);
  platform::set_colours(colour_red, colour_light_blue);
  text_centred(title_text + " - Status", 140);
  const struct {
    const char* label;
    int32_t value;
    int y;
  } rows[] = {{"max_lines:", max_lines, 160}, {"lines used:", lines_used, 176}, {"word_count:", words, 192}};
  for (const auto& row : rows) {
    platform::set_foreground(colour_blue);
    label_right(row.label, row.y);
    platform::set_foreground(colour_black);
    value_left(std::to_string(row.value), row.y);
  }
  draw_separator(202, 200, 438, 200);
  platform::set_foreground(colour_white);
  text_centred("Press any button or key!", 220);
  wait_and_close_panel(200, 120);
}

}  // namespace vellux
