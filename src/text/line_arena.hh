// The bytes of the lines: large blocks cut into slots of a few size classes,
// each class with its own free list, and an 8-byte record (LineRef) saying
// where a line's bytes are. Lines longer than a slot are kept on their own.
// The line store keeps most loaded lines in a 4-byte form of its own and
// turns it into a LineRef where the arena needs one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellux {

// Where one line's bytes are. The empty line has length 0 and no storage; a
// long line has length `long_line` and `addr` is its number among the long
// lines; any other line sits in a slot at `addr` (in 4-byte units), or, with
// the `in_place` bit set in `length`, lies where a loaded file put it: at
// byte `addr` * 4 plus the two bits above the length, exactly its length long.
struct LineRef {
  uint32_t addr = 0;
  uint32_t length = 0;
};

class LineArena {
 public:
  static constexpr uint32_t long_line = 0xFFFFFFFF;
  static constexpr uint32_t in_place = 0x80000000;
  static constexpr size_t largest_slot = 4096;  // bytes; longer lines are long lines
  static constexpr size_t block_bytes = size_t{2} << 20;  // one huge page
  static constexpr size_t class_count = 96;
  // The size class for a line of 1..largest_slot bytes, and its slot size in bytes.
  static size_t class_of(size_t length);
  static size_t slot_size(size_t size_class);
  // The record of a line lying at arena byte `byte`, exactly `length` long.
  static LineRef in_place_ref(size_t byte, size_t length);
  static bool is_long(LineRef ref) { return ref.length == long_line; }
  // A line in a slot or in place: its first byte in the arena and its length.
  static size_t byte_of(LineRef ref);
  static size_t length_of(LineRef ref);

  LineArena() = default;
  LineArena(const LineArena&) = delete;
  LineArena& operator=(const LineArena&) = delete;

  // Gives back every block; every record made before is void.
  void clear();

  // Storage holding a copy of text. text may lie in this arena.
  LineRef make(std::string_view text);
  // Changes the text of ref, in its own slot when the size class allows.
  void replace(LineRef& ref, std::string_view text);
  // Gives ref's storage back; ref must not be used again.
  void drop(LineRef ref);
  std::string_view text(LineRef ref) const;
  // True when the bytes right after ref's text, in the same block, are `end`
  // (a line of a loaded file still followed by its line end).
  bool followed_by(LineRef ref, std::string_view end) const;

  // A file image: the loader reads straight into a fresh block and makes
  // records for the lines where they lie. Slots made meanwhile come from
  // other blocks. close_image says how many bytes of the block were filled.
  std::span<char> open_image();
  // The same with a block of image_bytes the loader has from
  // platform::allocate_block (read ahead); the arena owns it from now on.
  std::span<char> open_image(char* block);
  static constexpr size_t image_bytes = block_bytes;
  // The open image block and its first byte's arena address.
  const char* image_data() const { return blocks_[image_block_].get(); }
  size_t image_base() const { return image_block_ * block_bytes; }
  // Bytes of the open image that records now hold.
  void hold_in_place(size_t bytes) {
    live_bytes_ += bytes;
    image_live_ += bytes;
  }
  void close_image(size_t filled);
  // Writes text over the `room` bytes at arena address `byte` that a line in
  // place and its line end took (text.size() <= room; text may view any
  // bytes, this line's too) and gives the record of text lying there; the bytes left over
  // count as free.
  LineRef rewrite_in_place(size_t byte, size_t room, std::string_view text);
  // The byte at arena address `byte` (of a block in use).
  const char* at_byte(size_t byte) const { return blocks_[byte / block_bytes].get() + byte % block_bytes; }

  // True when the free slots hold enough bytes that compact() is worth its
  // time: more than a quarter of the live bytes and more than a few blocks.
  bool wants_compaction() const;
  // Moves every slot down to the front of the arena, in address order, and
  // gives the emptied blocks back. `first` and `second` together must hold
  // every live record; their addresses are brought up to date.
  void compact(std::span<LineRef> first, std::span<LineRef> second);

  size_t memory_used() const;  // blocks, long lines and bookkeeping, in bytes
  size_t free_bytes() const { return free_bytes_; }

 private:
  static constexpr uint32_t no_slot = 0xFFFFFFFF;

  uint32_t allocate(size_t size_class);
  char* at(uint32_t addr);
  const char* at(uint32_t addr) const;
  char* at_byte(size_t byte) { return blocks_[byte / block_bytes].get() + byte % block_bytes; }
  LineRef make_long(std::string_view text);

  // Blocks come from the platform's page allocator (huge pages where offered).
  struct BlockRelease {
    void operator()(char* block) const;
  };
  std::vector<std::unique_ptr<char[], BlockRelease>> blocks_;
  uint32_t next_ = 0;            // the first never-used address, at the end of the last block
  std::vector<uint32_t> free_heads_ = std::vector<uint32_t>(class_count, no_slot);
  size_t live_bytes_ = 0;        // slot bytes holding lines
  size_t free_bytes_ = 0;        // slot bytes on the free lists and block ends left unused
  std::vector<std::string> long_lines_;
  std::vector<uint32_t> free_long_;  // numbers of long_lines_ entries not in use
  size_t image_block_ = 0;   // the open image's block, while image_open_
  bool image_open_ = false;
  size_t image_live_ = 0;    // bytes of the open image given to records
};

}  // namespace vellux
