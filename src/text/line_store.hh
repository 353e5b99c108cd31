// The line array: indices 0..last_index, every element a byte string, those
// after the text empty. Storage grows with the text, never with the capacity.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vellux {

class LineStore {
 public:
  // Empties the array and gives it the indices 0..last_index.
  void reset(int last_index);
  int last_index() const { return last_index_; }

  // The element at index ("" outside 0..last_index). The view stays valid
  // until the store is next changed.
  std::string_view view(int index) const;
  std::string get(int index) const { return std::string(view(index)); }
  int length(int index) const { return static_cast<int>(view(index).size()); }

  void set(int index, std::string_view text);
  // Moves the elements from index on up by one (the last one falls off) and
  // stores text at index.
  void insert_at(int index, std::string_view text);
  // Removes the element at index; the following ones move down by one and the
  // last element becomes empty.
  void remove_at(int index);

  // Bytes held for the text (for the memory benchmarks).
  size_t memory_used() const;

 private:
  int last_index_ = 1;
  std::vector<std::string> lines_;  // indices 0..lines_.size()-1; the rest are empty
};

}  // namespace vellux
