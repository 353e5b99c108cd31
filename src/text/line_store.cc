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

LineStore::~LineStore() { platform::free_array(refs_, capacity_ * sizeof(Record)); }

void LineStore::reset(int last_index) {
  ++changes_;
  last_index_ = std::max(last_index, 0);
  arena_.clear();
  platform::free_array(refs_, capacity_ * sizeof(Record));
  refs_ = nullptr;
  capacity_ = gap_begin_ = gap_end_ = end_ = 0;
  side_.clear();
  side_.shrink_to_fit();
  free_side_.clear();
  free_side_.shrink_to_fit();
  end_length_ = 0;
}

// A line in place without the next element right after it: its line end is
// looked for in its block, where it lies right after it. With CR LF, the
// first LF after a CR (a lone LF stays in its line); such a line holds at
// least one byte.
size_t LineStore::found_length(size_t byte) const {
  const char* const p = arena_.at_byte(byte);
  const size_t room = LineArena::block_bytes - byte % LineArena::block_bytes;
  if (end_length_ == 1) {
    const void* lf = std::memchr(p, '\n', room);
    return lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - p) : 0;
  }
  for (size_t from = 1; from < room;) {
    const void* found = std::memchr(p + from, '\n', room - from);
    if (found == nullptr) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - p);
    if (p[lf - 1] == '\r') return lf - 1;
    from = lf + 1;
  }
  return 0;
}

size_t LineStore::placed_length(size_t i, Record r) const {
  if ((r & follows) != 0) return place_of(ref(i + 1)) - place_of(r) - end_length_;
  return found_length(place_of(r));
}

LineRef LineStore::line_ref(size_t i, Record r) const {
  if (r == 0) return {};
  if ((r & side_bit) != 0) return side_[r & ~side_bit];
  return LineArena::in_place_ref(place_of(r), placed_length(i, r));
}

// A copy of text in a side table entry (0 for the empty text).
LineStore::Record LineStore::make(std::string_view text) {
  if (text.empty()) return 0;
  const LineRef fresh = arena_.make(text);
  try {
    return make_entry(fresh);
  } catch (...) {
    arena_.drop(fresh);
    throw;
  }
}

// Gives the storage of element i (record r) back, while the element after
// it is still there.
void LineStore::drop(size_t i, Record r) {
  if (r == 0) return;
  if ((r & side_bit) != 0) {
    const uint32_t n = r & ~side_bit;
    arena_.drop(side_[n]);
    side_[n] = {};
    free_side_.push_back(n);
    return;
  }
  arena_.drop(LineArena::in_place_ref(place_of(r), placed_length(i, r) + end_length_));
}

void LineStore::replace(size_t i, std::string_view text) {
  const Record r = ref(i);
  if ((r & side_bit) != 0) {
    LineRef& entry = side_[r & ~side_bit];
    arena_.replace(entry, text);  // text may be its own
    if (entry.length == 0) {
      free_side_.push_back(r & ~side_bit);
      ref(i) = 0;
    }
  } else if (placed(r) && !text.empty() && text.size() <= placed_length(i, r) + end_length_) {
    // A loaded line changed within its own bytes and line end (a replacement
    // of about the same length): written over them, no slot taken. The entry
    // is made first, as it may throw.
    const size_t at = place_of(r), room = placed_length(i, r) + end_length_;
    const Record fresh = make_entry({});
    side_[fresh & ~side_bit] = arena_.rewrite_in_place(at, room, text);
    ref(i) = fresh;
  } else {
    const Record fresh = make(text);  // copied first: text may be this line
    drop(i, r);
    ref(i) = fresh;
  }
  cut_before(i);
}

// Element i is another one now: a line in place before it takes its length
// from its own bytes from now on.
void LineStore::cut_before(size_t i) {
  if (i == 0 || i > stored()) return;
  Record& r = ref(i - 1);
  if (placed(r)) r &= ~follows;
}

// The record before the gap when that line lies in place, and where its
// line end ends; null when it does not.
LineStore::Record* LineStore::in_place_before_gap(size_t& end) {
  if (gap_begin_ == 0 || !placed(refs_[gap_begin_ - 1])) return nullptr;
  Record* before = refs_ + gap_begin_ - 1;
  end = place_of(*before) + found_length(place_of(*before)) + end_length_;
  return before;
}

std::string_view LineStore::view(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= stored()) return {};
  const size_t i = static_cast<size_t>(index);
  const Record r = ref(i);
  if (r == 0) return {};
  if ((r & side_bit) != 0) return arena_.text(side_[r & ~side_bit]);
  return {arena_.at_byte(place_of(r)), placed_length(i, r)};
}

std::string_view LineStore::run_from(int index, int last, size_t max_bytes, std::span<uint32_t> starts,
                                     std::span<uint32_t> ends, size_t& count) const {
  count = 0;
  const size_t end = std::min(stored(), static_cast<size_t>(std::max(last + 1, 0)));
  if (index < 0 || static_cast<size_t>(index) >= end || starts.empty()) return {};
  const size_t first = static_cast<size_t>(index);
  const size_t limit = std::min(max_bytes, size_t{UINT32_MAX} - LineArena::largest_slot - run_slack);
  const size_t most = std::min(end - first, starts.size());
  starts[0] = 0;
  Record r = ref(first);
  if (r == 0) {  // empty lines make a run of their own, however many
    size_t n = 0;
    for (; n < most && ref(first + n) == 0; ++n) starts[n] = ends[n] = 0;
    count = n;
    return {};
  }
  const LineRef head = line_ref(first, r);
  if (LineArena::is_long(head)) {  // a run of its own
    const std::string_view whole = arena_.text(head);
    ends[0] = static_cast<uint32_t>(whole.size());
    count = 1;
    return whole;
  }
  const size_t base = LineArena::byte_of(head), block = base / LineArena::block_bytes;
  size_t stop = base + LineArena::length_of(head);
  ends[0] = static_cast<uint32_t>(stop - base);
  size_t n = 1;
  // Each record looked at once, the bytes not at all where the next line
  // lies right after: the test of whether a line follows is on the addresses.
  for (size_t i = first + 1; n < most && stop - base < limit; ++i, ++n) {
    r = ref(i);
    if (r == 0) {
      starts[n] = ends[n] = static_cast<uint32_t>(stop - base);
      continue;
    }
    size_t at, length;
    if (placed(r)) {
      at = place_of(r);
      length = placed_length(i, r);
    } else {
      const LineRef entry = side_[r & ~side_bit];
      if (LineArena::is_long(entry)) break;
      at = LineArena::byte_of(entry);
      length = LineArena::length_of(entry);
    }
    if (at < stop || at - stop > run_slack || at / LineArena::block_bytes != block) break;
    stop = at + length;
    starts[n] = static_cast<uint32_t>(at - base);
    ends[n] = static_cast<uint32_t>(stop - base);
  }
  count = n;
  return {arena_.at_byte(base), stop - base};
}

// Moving the gap costs its distance, so edits close to each other are cheap
// however long the text is.
void LineStore::move_gap(size_t to) {
  const size_t gap = gap_end_ - gap_begin_;
  if (to < gap_begin_) {
    std::memmove(refs_ + to + gap, refs_ + to, (gap_begin_ - to) * sizeof(Record));
  } else if (to > gap_begin_) {
    std::memmove(refs_ + gap_begin_, refs_ + gap_end_, (to - gap_begin_) * sizeof(Record));
  }
  gap_begin_ = to;
  gap_end_ = to + gap;
}

// Room for at least `size` records; the records stay where they are in the
// array (its pages move, not its bytes).
size_t LineStore::grow(size_t size) {
  size_t bytes = size * sizeof(Record);
  void* grown = platform::grow_array(refs_, capacity_ * sizeof(Record), bytes);
  if (grown == nullptr) throw std::bad_alloc();
  refs_ = static_cast<Record*>(grown);
  return bytes / sizeof(Record);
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
  if (back > 0) std::memmove(refs_ + size - back, refs_ + gap_end_, back * sizeof(Record));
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
  cut_before(i);
  return static_cast<int>(n);
}

void LineStore::remove_range(int index, int count) {
  if (index < 0 || count <= 0 || static_cast<size_t>(index) >= stored()) return;
  const size_t i = static_cast<size_t>(index);
  const size_t n = std::min(static_cast<size_t>(count), stored() - i);
  move_gap(i);
  for (size_t k = 0; k < n; ++k) drop(i + k, refs_[gap_end_ + k]);
  gap_end_ += n;
  cut_before(i);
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
  Record* base = refs_ + (begin < gap_begin_ ? begin : begin + (gap_end_ - gap_begin_));
  // The lines in place take their lengths from their own bytes from now on.
  for (size_t k = 0; k < count; ++k)
    if (placed(base[k])) base[k] &= ~follows;
  cut_before(begin);
  std::vector<Record> old(base, base + count);
  for (size_t k = 0; k < count; ++k) base[k] = old[from[k]];
  trim_empty_tail();
}

// Records for elements up to count - 1, the new ones empty.
void LineStore::grow_to(size_t count) {
  move_gap(stored());
  while (stored() < count) {
    open_gap();
    refs_[gap_begin_++] = 0;
  }
}

// The last element never has the `follows` bit: nothing comes after it.
void LineStore::drop_last() {
  const size_t last = stored() - 1;
  if (end_ > gap_end_) {
    drop(last, refs_[end_ - 1]);
    --end_;
  } else {
    drop(last, refs_[gap_begin_ - 1]);
    --gap_begin_;
  }
  cut_before(last);
}

void LineStore::trim_empty_tail() {
  while (stored() > 0 && ref(stored() - 1) == 0) drop_last();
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
  replace(i, text);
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
  const Record fresh = make(text);
  open_gap();
  refs_[gap_begin_++] = fresh;
}

void LineStore::append_in_place(int index, std::span<const std::string_view> lines, std::string_view end) {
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
  place_lines(lines.subspan(k, count), end);
  gap_begin_ += count;
  trim_empty_tail();
}

void LineStore::append_lines(int index, size_t start, std::span<const uint32_t> lfs, size_t lf_offset,
                             std::string_view end) {
  if (end_length_ == 0 && (end == "\n" || end == "\r\n")) end_length_ = end.size();
  const size_t e = end_length_;
  if (index < 0 || static_cast<size_t>(index) != stored() || gap_end_ != end_ || e == 0 || end.size() != e) {
    // Into the middle of the text, or with other line ends: by their views.
    const char* const block = arena_.image_data();
    std::vector<std::string_view> lines;
    lines.reserve(lfs.size());
    for (const uint32_t lf : lfs) {
      const size_t stop = lf_offset + lf + 1 - end.size();
      lines.emplace_back(block + start, stop - start);
      start = lf_offset + lf + 1;
    }
    append_in_place(index, lines, end);
    return;
  }
  ++changes_;
  const size_t i = static_cast<size_t>(index);
  if (i > static_cast<size_t>(last_index_)) return;
  const size_t count = std::min(lfs.size(), static_cast<size_t>(last_index_) + 1 - i);
  widen_gap(count);
  const size_t base = arena_.image_base();
  size_t before_end = 0;
  Record* before = in_place_before_gap(before_end);
  Record* out = refs_ + gap_begin_;
  size_t held = 0, begin = start;
  // One pass over the line ends, the bytes not looked at.
  for (size_t k = 0; k < count; ++k, ++out) {
    const size_t next = lf_offset + lfs[k] + 1;
    const size_t length = next - e - begin, byte = base + begin;
    begin = next;
    if (length == 0) {
      *out = 0;
      before = nullptr;
    } else if (byte < place_mask) {
      *out = static_cast<Record>(byte + 1);
      if (before != nullptr && before_end == byte) *before |= follows;
      before = out;
      before_end = byte + length + e;
      held += length + e;
    } else {
      *out = make_entry(LineArena::in_place_ref(byte, length));
      before = nullptr;
      held += length;
    }
  }
  gap_begin_ += count;
  arena_.hold_in_place(held);
  trim_empty_tail();
}

// The records of lines lying in the open image block, into the gap from
// gap_begin_ on: in place where the line end follows a line, in the side
// table where it does not.
void LineStore::place_lines(std::span<const std::string_view> lines, std::string_view end) {
  const char* const block = arena_.image_data();
  const size_t base = arena_.image_base();
  if (end_length_ == 0 && (end == "\n" || end == "\r\n")) end_length_ = end.size();
  const bool kept_in_place = end.size() == end_length_ && end_length_ != 0;
  const size_t e = end_length_;
  // The line before, when it lies in place: the first one here may follow it.
  size_t before_end = 0;
  Record* before = in_place_before_gap(before_end);
  // A line in place owns its line end: a change may write over it. The
  // line before these loses its record in place when the first of them
  // starts in its line end (its accounting left as it was).
  if (before != nullptr) {
    const auto first = std::find_if(lines.begin(), lines.end(), [](std::string_view l) { return !l.empty(); });
    if (first != lines.end() && base + static_cast<size_t>(first->data() - block) < before_end) {
      *before = make_entry(LineArena::in_place_ref(place_of(*before), before_end - e - place_of(*before)));
      if (before > refs_ && placed(before[-1])) before[-1] &= ~follows;
      before = nullptr;
    }
  }
  Record* out = refs_ + gap_begin_;
  size_t held = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string_view line = lines[k];
    Record r = 0;
    if (!line.empty()) {
      const size_t at = static_cast<size_t>(line.data() - block);
      const size_t byte = base + at;
      const size_t stop = at + line.size();
      size_t next = k + 1;
      while (next < lines.size() && lines[next].empty()) ++next;
      const bool own_end = next == lines.size() || static_cast<size_t>(lines[next].data() - block) >= stop + e;
      if (kept_in_place && own_end && stop + e <= LineArena::block_bytes && byte < place_mask &&
          block[stop + e - 1] == '\n' && (e == 1 || block[stop] == '\r')) {
        r = static_cast<Record>(byte + 1);
        if (before != nullptr && before_end == byte) *before |= follows;
        before = out;
        before_end = byte + line.size() + e;
        held += line.size() + e;
      } else {
        r = make_entry(LineArena::in_place_ref(byte, line.size()));
        before = nullptr;
        held += line.size();
      }
    } else {
      before = nullptr;
    }
    *out++ = r;
  }
  arena_.hold_in_place(held);
}

// A side table entry for a record the arena made.
LineStore::Record LineStore::make_entry(LineRef entry) {
  if (!free_side_.empty()) {
    const uint32_t n = free_side_.back();
    free_side_.pop_back();
    side_[n] = entry;
    return side_bit | n;
  }
  side_.push_back(entry);
  return side_bit | static_cast<Record>(side_.size() - 1);
}

bool LineStore::view_followed_by(int index, std::string_view end, std::string_view& whole) const {
  whole = {};
  if (index < 0 || static_cast<size_t>(index) >= stored()) return false;
  const size_t i = static_cast<size_t>(index);
  const LineRef r = line_ref(i, ref(i));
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
  const Record fresh = make(text);  // first: text may be the element that falls off
  move_gap(i);
  if (stored() == static_cast<size_t>(last_index_) + 1) drop_last();
  open_gap();
  refs_[gap_begin_++] = fresh;
  cut_before(i);
  after_change();
}

void LineStore::remove_at(int index) {
  if (index < 0 || static_cast<size_t>(index) >= stored()) return;
  const size_t i = static_cast<size_t>(index);
  move_gap(i);
  drop(i, refs_[gap_end_]);
  ++gap_end_;
  cut_before(i);
  after_change();
}

// The lines in place move with their line ends, which keep giving their
// lengths; one that no longer lies right before the next one loses `follows`.
void LineStore::compact() {
  const size_t n = stored();
  std::vector<LineRef> placed_refs(n);  // in element order, the others empty
  for (size_t i = 0; i < n; ++i) {
    const Record r = ref(i);
    if (placed(r)) placed_refs[i] = LineArena::in_place_ref(place_of(r), placed_length(i, r) + end_length_);
  }
  arena_.compact(side_, placed_refs);
  for (size_t i = 0; i < n; ++i) {
    Record& r = ref(i);
    if (!placed(r)) continue;
    const size_t at = LineArena::byte_of(placed_refs[i]);
    Record fresh = static_cast<Record>(at + 1);
    if ((r & follows) != 0 && i + 1 < n && LineArena::byte_of(placed_refs[i + 1]) == at + LineArena::length_of(placed_refs[i]))
      fresh |= follows;
    r = fresh;
  }
}

size_t LineStore::memory_used() const {
  return capacity_ * sizeof(Record) + side_.capacity() * sizeof(LineRef) + free_side_.capacity() * sizeof(uint32_t) +
         arena_.memory_used();
}

}  // namespace vellux
