#include "text/line_store.hh"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "platform/memory.hh"

namespace vellux {

namespace {

constexpr size_t min_growth = 1024;  // records added at least when the gap is used up

}  // namespace

LineStore::~LineStore() { platform::free_array(refs_, capacity_ * sizeof(LineRef)); }

void LineStore::reset(int last_index) {
  ++changes_;
  last_index_ = std::max(last_index, 0);
  arena_.clear();
  platform::free_array(refs_, capacity_ * sizeof(LineRef));
  refs_ = nullptr;
  capacity_ = gap_begin_ = gap_end_ = end_ = 0;
}

std::string_view LineStore::view(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= stored()) return {};
  return arena_.text(ref(index));
}

std::string_view LineStore::run_from(int index, int last, size_t max_bytes, std::span<uint32_t> starts,
                                     std::span<uint32_t> ends, size_t& count) const {
  count = 0;
  const size_t end = std::min(stored(), static_cast<size_t>(std::max(last + 1, 0)));
  if (index < 0 || static_cast<size_t>(index) >= end || starts.empty()) return {};
  const size_t i = static_cast<size_t>(index);
  const size_t limit = std::min(max_bytes, size_t{UINT32_MAX} - LineArena::largest_slot - run_slack);
  const size_t most = std::min(end - i, starts.size());
  // The records from index on, the gap left out.
  std::span<const LineRef> before, after;
  if (i < gap_begin_) {
    before = {refs_ + i, std::min(gap_begin_, end) - i};
    if (end > gap_begin_) after = {refs_ + gap_end_, end - gap_begin_};
  } else {
    after = {refs_ + i + (gap_end_ - gap_begin_), end - i};
  }
  return arena_.run(before, after, run_slack, limit, starts.first(most), ends.first(most), count);
}

// Moving the gap costs its distance, so edits close to each other are cheap
// however long the text is.
void LineStore::move_gap(size_t to) {
  const size_t gap = gap_end_ - gap_begin_;
  if (to < gap_begin_) {
    std::memmove(refs_ + to + gap, refs_ + to, (gap_begin_ - to) * sizeof(LineRef));
  } else if (to > gap_begin_) {
    std::memmove(refs_ + gap_begin_, refs_ + gap_end_, (to - gap_begin_) * sizeof(LineRef));
  }
  gap_begin_ = to;
  gap_end_ = to + gap;
}

// Room for at least `size` records; the records stay where they are in the
// array (its pages move, not its bytes).
size_t LineStore::grow(size_t size) {
  size_t bytes = size * sizeof(LineRef);
  void* grown = platform::grow_array(refs_, capacity_ * sizeof(LineRef), bytes);
  if (grown == nullptr) throw std::bad_alloc();
  refs_ = static_cast<LineRef*>(grown);
  return bytes / sizeof(LineRef);
}

// Makes the gap at least `want` records wide: takes back the records left
// at the end by dropped elements when they are many, else grows the array by
// half.
void LineStore::widen_gap(size_t want) {
  if (gap_end_ - gap_begin_ >= want) return;
  if (gap_end_ == end_) gap_end_ = end_ = capacity_;
  if (gap_end_ - gap_begin_ >= want) return;
  size_t size = capacity_;
  if (capacity_ - stored() < std::max({want, capacity_ / 4, size_t{1}})) {
    size = grow(std::max(stored() + want, capacity_ + std::max(capacity_ / 2, min_growth)));
  }
  const size_t back = end_ - gap_end_;
  if (back > 0) std::memmove(refs_ + size - back, refs_ + gap_end_, back * sizeof(LineRef));
  gap_end_ = size - back;
  end_ = capacity_ = size;
}

void LineStore::open_gap() { widen_gap(1); }

// For insert_range: -1 when the elements from index on are all empty (the
// texts are then simply set); else the number of elements to make, with the
// gap at index that wide and the elements that fall off gone.
int LineStore::make_room(int index, int count) {
  if (index < 0 || index > last_index_ || count <= 0) return 0;
  const size_t i = static_cast<size_t>(index);
  if (i >= stored()) return -1;
  const size_t n = std::min(static_cast<size_t>(count), static_cast<size_t>(last_index_) + 1 - i);
  move_gap(i);
  // Elements pushed past last_index fall off; they all lie after the gap,
  // since i + n <= last_index + 1.
  while (stored() + n > static_cast<size_t>(last_index_) + 1) drop_last();
  widen_gap(n);
  return static_cast<int>(n);
}

void LineStore::remove_range(int index, int count) {
  if (index < 0 || count <= 0 || static_cast<size_t>(index) >= stored()) return;
  const size_t i = static_cast<size_t>(index);
  const size_t n = std::min(static_cast<size_t>(count), stored() - i);
  move_gap(i);
  for (size_t k = 0; k < n; ++k) arena_.drop(refs_[gap_end_ + k]);
  gap_end_ += n;
  after_change();
}

void LineStore::permute(int first, std::span<const uint32_t> from) {
  ++changes_;
  const size_t count = from.size();
  if (first < 0 || count == 0 || static_cast<size_t>(first) + count > static_cast<size_t>(last_index_) + 1) return;
  const size_t begin = static_cast<size_t>(first), end = begin + count;
  // Anything but a permutation would leave two elements with one record.
  std::vector<bool> seen(count);
  for (uint32_t k : from) {
    if (k >= count || seen[k]) return;
    seen[k] = true;
  }
  if (begin >= stored()) return;  // every element is empty
  if (end > stored()) grow_to(end);
  // The range's records side by side: the gap to whichever end is nearer.
  if (gap_begin_ > begin && gap_begin_ < end) move_gap(gap_begin_ - begin < end - gap_begin_ ? begin : end);
  LineRef* base = refs_ + (begin < gap_begin_ ? begin : begin + (gap_end_ - gap_begin_));
  std::vector<LineRef> old(base, base + count);
  for (size_t k = 0; k < count; ++k) base[k] = old[from[k]];
  trim_empty_tail();
}

// Records for elements up to count - 1, the new ones empty.
void LineStore::grow_to(size_t count) {
  move_gap(stored());
  while (stored() < count) {
    open_gap();
    refs_[gap_begin_++] = LineRef{};
  }
}

void LineStore::drop_last() {
  if (end_ > gap_end_) {
    arena_.drop(refs_[--end_]);
  } else {
    arena_.drop(refs_[--gap_begin_]);
  }
}

void LineStore::trim_empty_tail() {
  while (stored() > 0 && ref(stored() - 1).length == 0) drop_last();
}

void LineStore::after_change() {
  ++changes_;
  trim_empty_tail();
  if (arena_.wants_compaction()) compact();
}

void LineStore::set(int index, std::string_view text) {
  if (index < 0 || index > last_index_) return;
  const size_t i = static_cast<size_t>(index);
  if (i >= stored()) {
    if (text.empty()) return;
    grow_to(i + 1);
  }
  arena_.replace(ref(i), text);
  after_change();
}

void LineStore::append(int index, std::string_view text) {
  ++changes_;
  if (index < 0 || index > last_index_ || text.empty() || static_cast<size_t>(index) != stored() ||
      gap_end_ != end_) {
    set(index, text);
    return;
  }
  // The gap is at the end and the new record goes into it: nothing moves,
  // and a fresh slot leaves nothing to trim or compact.
  const LineRef fresh = arena_.make(text);
  open_gap();
  refs_[gap_begin_++] = fresh;
}

void LineStore::append_in_place(int index, std::span<const std::string_view> lines) {
  ++changes_;
  if (index < 0) return;
  size_t i = static_cast<size_t>(index);
  const size_t last = static_cast<size_t>(last_index_);
  size_t k = 0;
  // Into the middle of the text only by copies: the elements from index on
  // may hold lines.
  for (; k < lines.size() && i < stored() && i <= last; ++k, ++i) set(static_cast<int>(i), lines[k]);
  if (k == lines.size() || i > last) return;
  grow_to(i);
  const size_t count = std::min(lines.size() - k, last + 1 - i);
  // Room for every record at once, then one pass that makes them.
  widen_gap(count);
  arena_.in_place_refs(lines.subspan(k, count), refs_ + gap_begin_);
  gap_begin_ += count;
  trim_empty_tail();
}

bool LineStore::view_followed_by(int index, std::string_view end, std::string_view& whole) const {
  whole = {};
  if (index < 0 || static_cast<size_t>(index) >= stored()) return false;
  const LineRef r = ref(static_cast<size_t>(index));
  if (!arena_.followed_by(r, end)) return false;
  const std::string_view text = arena_.text(r);
  whole = std::string_view(text.data(), text.size() + end.size());
  return true;
}

void LineStore::insert_at(int index, std::string_view text) {
  if (index < 0 || index > last_index_) return;
  const size_t i = static_cast<size_t>(index);
  if (i >= stored()) {
    set(index, text);  // the elements from index on are all empty
    return;
  }
  const LineRef fresh = arena_.make(text);  // first: text may be the element that falls off
  move_gap(i);
  if (stored() == static_cast<size_t>(last_index_) + 1) drop_last();
  open_gap();
  refs_[gap_begin_++] = fresh;
  after_change();
}

void LineStore::remove_at(int index) {
  if (index < 0 || static_cast<size_t>(index) >= stored()) return;
  move_gap(static_cast<size_t>(index));
  arena_.drop(refs_[gap_end_++]);
  after_change();
}

void LineStore::compact() {
  arena_.compact(std::span<LineRef>(refs_, gap_begin_), std::span<LineRef>(refs_ + gap_end_, end_ - gap_end_));
}

size_t LineStore::memory_used() const { return capacity_ * sizeof(LineRef) + arena_.memory_used(); }

}  // namespace vellux
