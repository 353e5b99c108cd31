// The line array: indices 0..last_index, every element a byte string, those
// after the text empty. Storage grows with the text, never with the capacity:
// only the elements up to the last one ever given text have a record (4
// bytes, in a gap buffer so that edits near the last edit cost the same in
// any size of text), and their bytes live in a LineArena.
//
// A record is 0 for an empty element. A line of a loaded file that lies in
// place, followed by the text's line end, is its arena address alone: its
// length is where the next record starts, less the line end, when the
// `follows` bit says that the next element lies right after it, else the
// place of its line end in the bytes. Every other element (typed, copied,
// a loaded line cut in pieces or without its line end) has an 8-byte
// LineRef in a side table, and its record is that entry's number. A line in
// place owns its line end: a new text that fits in the two (a replacement
// of about the same length) is written over them, as an entry lying there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_arena.hh"

namespace vellux {

class LineStore {
 public:
  LineStore() = default;
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // Empties the array, gives back its storage and gives it the indices 0..last_index.
  void reset(int last_index);
  int last_index() const { return last_index_; }
  // Grows with every change, for those that watch the text (its recovery file).
  uint64_t changes() const { return changes_; }

  // The element at index ("" outside 0..last_index). The view stays valid
  // until the store is next changed.
  std::string_view view(int index) const;
  std::string get(int index) const { return std::string(view(index)); }
  int length(int index) const { return static_cast<int>(view(index).size()); }

  // Each change takes text by view; the text may be a view of this store.
  void set(int index, std::string_view text);
  // set() for a load that stores line after line past the end of the text:
  // when every element from index on is empty, the record is simply added.
  void append(int index, std::string_view text);
  // Loading a file image (see LineArena): the loader reads into the block
  // open_image gives, then appends the lines lying in it from index on, as
  // views of that block, with append_in_place; close_image ends the block.
  // `end` is the text's line end ("\r\n" or "\n"), which no line holds: a
  // line followed by it in the block, where no other line starts, takes a
  // 4-byte record.
  std::span<char> open_image() { return arena_.open_image(); }
  std::span<char> open_image(char* block) { return arena_.open_image(block); }
  static constexpr size_t image_bytes = LineArena::image_bytes;
  void append_in_place(int index, std::span<const std::string_view> lines, std::string_view end = "\r\n");
  void close_image(size_t filled) { arena_.close_image(filled); }
  // append_in_place for lines that follow one another in the open image,
  // given by their line ends alone: line k ends where `end` starts at
  // offset lf_offset + lfs[k] + 1 - end.size() of the block, and the next
  // begins after it; the first begins at offset `start`. No line holds `end`.
  void append_lines(int index, size_t start, std::span<const uint32_t> lfs, size_t lf_offset, std::string_view end);
  // The element at index with the bytes that follow it in storage when they
  // are `end` (a loaded line still followed by its line end); else "" and
  // false. The view stays valid until the store is next changed.
  bool view_followed_by(int index, std::string_view end, std::string_view& whole) const;
  // For scans of many lines at once: the elements from index on (up to
  // last, at most starts.size() of them) whose bytes lie one after another in
  // storage, each at most run_slack bytes after the one before (a loaded
  // file's lines with their line ends between), until max_bytes are reached.
  // Gives the bytes from the first one's start to the last one's end, and
  // each element's start and end as offsets into them (an empty element
  // starts and ends where the one before ended); `count` elements, 0 when
  // those from index on are all empty. The bytes between elements belong to
  // none of them. starts and ends are the same size.
  static constexpr size_t run_slack = 4;
  std::string_view run_from(int index, int last, size_t max_bytes, std::span<uint32_t> starts,
                            std::span<uint32_t> ends, size_t& count) const;
  // Moves the elements from index on up by one (the last one falls off) and
  // stores text at index.
  void insert_at(int index, std::string_view text);
  // Removes the element at index; the following ones move down by one and the
  // last element becomes empty.
  void remove_at(int index);
  // The range forms of insert_at and remove_at, for blocks of lines: one move
  // of the gap and of the records after it, whatever the count.
  // insert_range moves the elements from index on up by count (the last ones
  // fall off) and stores text(k) at index + k for k = 0..count-1; text(k)
  // gives a string_view that must not view this store.
  template <class Text>
  void insert_range(int index, int count, Text text);
  // Removes count elements from index on; the following ones move down by
  // count and the last ones become empty.
  void remove_range(int index, int count);
  // Reorders the elements first..first+count-1: element first + k takes the
  // text element first + from[k] had. Anything but a permutation of
  // 0..count-1, or a range past last_index, changes nothing.
  void permute(int first, std::span<const uint32_t> from);
  // Packs the line bytes together and gives the freed blocks back. The store
  // does this by itself when edits have left many free slots.
  void compact();

  // Bytes held for the text (for the memory benchmarks).
  size_t memory_used() const;

 private:
  using Record = uint32_t;
  static constexpr Record side_bit = 0x80000000;   // the rest is a side table entry's number
  static constexpr Record follows = 0x40000000;    // a line in place, the next element right after it
  static constexpr Record place_mask = 0x3FFFFFFF; // a line in place: its arena address + 1
  static bool placed(Record r) { return r != 0 && (r & side_bit) == 0; }
  static size_t place_of(Record r) { return (r & place_mask) - 1; }

  size_t stored() const { return gap_begin_ + (end_ - gap_end_); }
  Record& ref(size_t i) { return refs_[i < gap_begin_ ? i : i + (gap_end_ - gap_begin_)]; }
  Record ref(size_t i) const { return refs_[i < gap_begin_ ? i : i + (gap_end_ - gap_begin_)]; }
  // The element at i (record r) as the arena's record.
  LineRef line_ref(size_t i, Record r) const;
  size_t placed_length(size_t i, Record r) const;
  size_t found_length(size_t byte) const;
  Record make(std::string_view text);
  void drop(size_t i, Record r);
  void replace(size_t i, std::string_view text);
  Record make_entry(LineRef entry);
  void place_lines(std::span<const std::string_view> lines, std::string_view end);
  void cut_before(size_t i);
  Record* in_place_before_gap(size_t& end);
  void move_gap(size_t to);
  void open_gap();
  void widen_gap(size_t want);
  int make_room(int index, int count);
  void grow_to(size_t count);
  size_t grow(size_t size);
  void drop_last();
  void trim_empty_tail();
  void after_change();

  int last_index_ = 1;
  LineArena arena_;
  // The records of elements 0..stored()-1 (later elements are empty), in
  // refs_[0..gap_begin_) and refs_[gap_end_..end_). The gap sits where the
  // last edit was; refs_[end_..capacity_) are left by dropped last elements.
  Record* refs_ = nullptr;
  std::vector<LineRef> side_;      // entries not in use are empty
  std::vector<uint32_t> free_side_;
  size_t end_length_ = 0;          // the line end of the lines in place: 1 (LF), 2 (CR LF), 0 none yet
  size_t capacity_ = 0;
  uint64_t changes_ = 0;
  size_t gap_begin_ = 0;
  size_t gap_end_ = 0;
  size_t end_ = 0;
};

template <class Text>
void LineStore::insert_range(int index, int count, Text text) {
  const int room = make_room(index, count);
  if (room < 0) {  // the elements from index on are all empty
    for (int k = 0; k < count && index + k <= last_index_; ++k) set(index + k, text(k));
    return;
  }
  for (int k = 0; k < room; ++k) refs_[gap_begin_++] = make(text(k));
  after_change();
}

}  // namespace vellux
