// Align: the block's words joined and broken again at the text width.
#include <algorithm>
#include <string>

#include "blocks/blocks.hh"
#include "edit/cursor.hh"
#include "platform/pointer.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/buffer.hh"
#include "text/document.hh"

namespace vellux {

namespace {

constexpr int32_t longest_line = 79;

std::string_view trimmed(std::string_view text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

}  // namespace

std::vector<std::string> break_into_lines(std::string_view gathered, int32_t width) {
  width = std::clamp(width, 1, longest_line);
  std::vector<std::string> lines;
  // The rest of the run starts at `at`: taking a position instead of cutting
  // the run keeps the work in proportion to its length.
  size_t at = 0;
  while (at < gathered.size()) {
    const std::string_view piece = gathered.substr(at, static_cast<size_t>(width) + 1);
    const size_t space = piece.rfind(' ');
    if (space != std::string_view::npos) {
      // The break falls at the last space within width + 1 characters; the
      // space goes.
      lines.emplace_back(trimmed(piece.substr(0, space)));
      at += space + 1;
    } else {
      // No space within width + 1 characters: the word is longer than the
      // width and stands alone, its first 79 characters to a line.
      const std::string_view rest = gathered.substr(at);
      const size_t word = std::min({rest.find(' '), rest.size(), static_cast<size_t>(longest_line)});
      lines.emplace_back(rest.substr(0, word));
      at += word;
      if (at < gathered.size() && gathered[at] == ' ') ++at;
    }
  }
  return lines;
}

void align_block() {
  int32_t first = 0, last = 0;
  if (!block_lines(first, last)) return;
  const int32_t size = last - first + 1;
  platform::set_pointer_shape(platform::pointer_busy);
  const size_t limit = static_cast<size_t>(reserve_lines) * 82;
  std::string gathered;
  for (int32_t line = first; line <= last; ++line) {
    gathered += trimmed(text_lines.view(line));
    gathered += ' ';
    if (gathered.size() > limit) {
      show_alert(Sound::bell, 3, "||Block too long! ", 1, "_Abort");
      platform::set_pointer_shape(platform::pointer_arrow);
      return;
    }
  }
  // A text width below 1 counts as the whole line.
  const std::vector<std::string> lines = break_into_lines(gathered, text_width < 1 ? longest_line : text_width);
  gathered = {};
  const int32_t count = static_cast<int32_t>(lines.size());
  // More lines than the text may hold would push lines off its end: refuse
  // before anything changes.
  if (static_cast<int64_t>(lines_used) - size + count > max_lines) {
    platform::set_pointer_shape(platform::pointer_arrow);
    buffer_full_alert();
    return;
  }
  text_lines.remove_range(first, size);
  text_lines.insert_range(first, count, [&lines](int k) { return std::string_view(lines[k]); });
  lines_used = lines_used - size + count;
  unmark_block();
  platform::set_pointer_shape(platform::pointer_arrow);
}

void align_command() {
  int32_t first = 0, last = 0;
  if (lines_used <= 1 || !block_lines(first, last)) {
    show_alert(Sound::bell, 3, "||Nothing to Align! ", 1, "_Abort");
    return;
  }
  align_block();
  block_marked = false;
  // A block that shrank under the cursor leaves it past the text: back onto it.
  if (cur_line > lines_used) normalise_cursor();
  redraw_window();
}

}  // namespace vellux
