// Sort: the block's lines in ascending byte order, in place.
#include <cstring>
#include <vector>

#include "blocks/blocks.hh"
#include "blocks/quicksort.hh"
#include "platform/pointer.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

namespace {

// A line as the sort sees it: its first eight bytes packed so that comparing
// the numbers compares those bytes as unsigned values (a shorter line padded
// with zeros), and its place in the block. Most lines differ within those
// bytes, so most comparisons never look at the text itself.
struct SortKey {
  uint64_t prefix;
  uint32_t offset;
};

uint64_t prefix_of(std::string_view line) {
  uint64_t prefix = 0;
  const size_t n = std::min<size_t>(line.size(), 8);
  for (size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < n ? static_cast<unsigned char>(line[i]) : 0u);
  return prefix;
}

}  // namespace

bool line_less(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const int order = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);  // memcmp compares unsigned bytes
  return order < 0 || (order == 0 && a.size() < b.size());
}

void sort_lines(int32_t left, int32_t right) {
  if (left < 1 || right <= left || right > text_lines.last_index()) return;
  const size_t count = static_cast<size_t>(right - left) + 1;
  std::vector<SortKey> keys(count);
  for (size_t k = 0; k < count; ++k)
    keys[k] = {prefix_of(text_lines.view(left + static_cast<int32_t>(k))), static_cast<uint32_t>(k)};
  // Equal prefixes leave the zero padding undecided ("a" and "a\0"): the
  // whole lines decide.
  auto less = [left](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return line_less(text_lines.view(left + static_cast<int32_t>(a.offset)),
                     text_lines.view(left + static_cast<int32_t>(b.offset)));
  };
  quicksort(keys.data(), keys.data() + count, less);
  std::vector<uint32_t> from(count);
  for (size_t k = 0; k < count; ++k) from[k] = keys[k].offset;
  keys = {};
  text_lines.permute(left, from);
}

void sort_command() {
  int32_t first = 0, last = 0;
  if (lines_used <= 1 || !block_lines(first, last)) {
    show_alert(Sound::bell, 3, "||Nothing to Sort! ", 1, "_Abort");
    return;
  }
  platform::set_pointer_shape(platform::pointer_busy);
  sort_lines(first, last);
  platform::set_pointer_shape(platform::pointer_arrow);
  block_marked = false;
  redraw_window();
}

}  // namespace vellux
