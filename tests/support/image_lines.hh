// Lines read into a line store's image blocks one after another and kept
// where they lie, as the loader keeps a file's lines: each followed by the
// bytes end_of(i) gives (a line end, or nothing for a piece of a long line).
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_store.hh"

namespace vellux::test {

template <class EndOf>
void load_image_lines(LineStore& store, int last_index, const std::vector<std::string>& lines, EndOf end_of) {
  store.reset(last_index);
  std::span<char> block = store.open_image();
  size_t filled = 0;
  int index = 0;
  std::vector<std::string_view> kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::string_view end = end_of(i);
    if (filled + line.size() + 2 > block.size()) {
      store.append_in_place(index, kept);
      index += static_cast<int>(kept.size());
      kept.clear();
      store.close_image(filled);
      block = store.open_image();
      filled = 0;
    }
    std::memcpy(block.data() + filled, line.data(), line.size());
    kept.emplace_back(block.data() + filled, line.size());
    filled += line.size();
    std::memcpy(block.data() + filled, end.data(), end.size());
    filled += end.size();
  }
  store.append_in_place(index, kept);
  store.close_image(filled);
}

}  // namespace vellux::test
