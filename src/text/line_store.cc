#include "text/line_store.hh"

namespace vellux {

void LineStore::reset(int last_index) {
  last_index_ = last_index < 0 ? 0 : last_index;
  lines_.clear();
  lines_.shrink_to_fit();
}

std::string_view LineStore::view(int index) const {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return {};
  return lines_[index];
}

void LineStore::set(int index, std::string_view text) {
  if (index < 0 || index > last_index_) return;
  if (index >= static_cast<int>(lines_.size())) {
    if (text.empty()) return;
    lines_.resize(index + 1);
  }
  lines_[index].assign(text);
}

void LineStore::insert_at(int index, std::string_view text) {
  if (index < 0 || index > last_index_) return;
  if (index >= static_cast<int>(lines_.size())) {
    set(index, text);
    return;
  }
  lines_.insert(lines_.begin() + index, std::string(text));
  if (static_cast<int>(lines_.size()) > last_index_ + 1) lines_.pop_back();
}

void LineStore::remove_at(int index) {
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  lines_.erase(lines_.begin() + index);
}

size_t LineStore::memory_used() const {
  size_t bytes = lines_.capacity() * sizeof(std::string);
  for (const std::string& s : lines_) bytes += s.capacity() > 15 ? s.capacity() + 1 : 0;
  return bytes;
}

}  // namespace vellux
