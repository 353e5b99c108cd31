#include "text/line_arena.hh"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/memory.hh"

namespace vellux {

namespace {

constexpr size_t unit = 4;                       // bytes an address counts
constexpr uint32_t block_units = uint32_t{1} << 19;  // a block of 2 MiB, one huge page
constexpr size_t block_bytes = LineArena::block_bytes;
static_assert(block_units * unit == block_bytes);
// Addresses are 32 bits; the last one stays unused, as it marks an empty free list.
constexpr size_t max_blocks = (size_t{1} << 32) / block_units - 1;
// Free slots worth a compaction: beyond a quarter of the live bytes and this.
constexpr size_t compaction_floor = 4 * block_bytes;

// Lines up to 256 bytes get a slot rounded up to 4 bytes (a typical 77-byte
// line wastes 3); longer ones get one of 8 steps in each power of two.
constexpr size_t fine_limit = 256;
constexpr size_t fine_classes = fine_limit / unit;

// A line in place keeps its byte within the 4-byte unit in the two bits
// below the in_place bit, and its length below them.
constexpr int offset_shift = 29;
constexpr uint32_t length_mask = (uint32_t{1} << offset_shift) - 1;

bool is_in_place(LineRef ref) { return ref.length != LineArena::long_line && (ref.length & LineArena::in_place) != 0; }
LineRef in_place_at(size_t byte, size_t length) { return LineArena::in_place_ref(byte, length); }
size_t round_up(size_t n) { return (n + unit - 1) / unit * unit; }

}  // namespace

size_t LineArena::length_of(LineRef ref) { return is_in_place(ref) ? ref.length & length_mask : ref.length; }
size_t LineArena::byte_of(LineRef ref) {
  return size_t{ref.addr} * unit + (is_in_place(ref) ? (ref.length >> offset_shift) & (unit - 1) : 0);
}
LineRef LineArena::in_place_ref(size_t byte, size_t length) {
  return {static_cast<uint32_t>(byte / unit),
          LineArena::in_place | static_cast<uint32_t>(byte % unit) << offset_shift | static_cast<uint32_t>(length)};
}

void LineArena::BlockRelease::operator()(char* block) const { platform::free_block(block, block_bytes); }

size_t LineArena::class_of(size_t length) {
  if (length <= fine_limit) return (length + unit - 1) / unit - 1;
  const int k = std::bit_width(length - 1) - 1;  // 2^k < length <= 2^(k+1)
  const size_t step = size_t{1} << (k - 3);
  return fine_classes + (k - 8) * 8 + (length - (size_t{1} << k) + step - 1) / step - 1;
}

size_t LineArena::slot_size(size_t size_class) {
  if (size_class < fine_classes) return (size_class + 1) * unit;
  const size_t c = size_class - fine_classes;
  const size_t k = 8 + c / 8;
  return (size_t{1} << k) + (c % 8 + 1) * (size_t{1} << (k - 3));
}

void LineArena::clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  next_ = 0;
  std::fill(free_heads_.begin(), free_heads_.end(), no_slot);
  live_bytes_ = 0;
  free_bytes_ = 0;
  long_lines_.clear();
  long_lines_.shrink_to_fit();
  free_long_.clear();
  free_long_.shrink_to_fit();
  image_open_ = false;
  image_live_ = 0;
}

char* LineArena::at(uint32_t addr) {
  return blocks_[addr / block_units].get() + size_t{addr % block_units} * unit;
}

const char* LineArena::at(uint32_t addr) const {
  return blocks_[addr / block_units].get() + size_t{addr % block_units} * unit;
}


// A slot of the class: the head of its free list, else the next unused
// address, else a new block. no_slot when the address space is used up.
uint32_t LineArena::allocate(size_t size_class) {
  const size_t size = slot_size(size_class);
  uint32_t& head = free_heads_[size_class];
  if (head != no_slot) {
    const uint32_t addr = head;
    std::memcpy(&head, at(addr), sizeof head);
    free_bytes_ -= size;
    live_bytes_ += size;
    return addr;
  }
  const uint32_t units = static_cast<uint32_t>(size / unit);
  const size_t end = blocks_.size() * block_units;
  // A slot stays inside the block being filled. When the last one ended it
  // exactly, the next address is the start of the block after it, which may
  // be a file image: slots then start a fresh block too.
  if (next_ < end && (next_ % block_units == 0 || next_ % block_units + units > block_units)) {
    free_bytes_ += size_t{(block_units - next_ % block_units) % block_units} * unit;
    next_ = static_cast<uint32_t>(end);
  }
  if (next_ == end) {
    if (blocks_.size() >= max_blocks) return no_slot;
    // Not value-initialised: the pages are touched only as lines fill them.
    char* block = static_cast<char*>(platform::allocate_block(block_bytes));
    if (block == nullptr) throw std::bad_alloc();
    blocks_.emplace_back(block);
  }
  const uint32_t addr = next_;
  next_ += units;
  live_bytes_ += size;
  return addr;
}

LineRef LineArena::make_long(std::string_view text) {
  std::string copy(text);  // before long_lines_ can grow: text may lie in it
  if (!free_long_.empty()) {
    const uint32_t number = free_long_.back();
    free_long_.pop_back();
    long_lines_[number] = std::move(copy);
    return {number, long_line};
  }
  long_lines_.push_back(std::move(copy));
  return {static_cast<uint32_t>(long_lines_.size() - 1), long_line};
}

LineRef LineArena::make(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > largest_slot) return make_long(text);
  const uint32_t addr = allocate(class_of(text.size()));
  if (addr == no_slot) return make_long(text);
  // A new slot never overlaps a live one, and allocation moves nothing.
  std::memcpy(at(addr), text.data(), text.size());
  return {addr, static_cast<uint32_t>(text.size())};
}

void LineArena::replace(LineRef& ref, std::string_view text) {
  const bool in_slot = ref.length != 0 && ref.length != long_line && !is_in_place(ref);
  if (in_slot && !text.empty() && text.size() <= largest_slot &&
      class_of(text.size()) == class_of(ref.length)) {
    std::memmove(at(ref.addr), text.data(), text.size());  // text may be this line's own
    ref.length = static_cast<uint32_t>(text.size());
    return;
  }
  if (ref.length == long_line && text.size() > largest_slot) {
    long_lines_[ref.addr].assign(text.data(), text.size());  // safe when text is its own
    return;
  }
  const LineRef fresh = make(text);  // copied before the old storage goes
  drop(ref);
  ref = fresh;
}

void LineArena::drop(LineRef ref) {
  if (ref.length == 0) return;
  if (ref.length == long_line) {
    long_lines_[ref.addr] = std::string();
    free_long_.push_back(ref.addr);
    return;
  }
  if (is_in_place(ref)) {
    live_bytes_ -= length_of(ref);
    free_bytes_ += length_of(ref);
    return;
  }
  const size_t size_class = class_of(ref.length);
  uint32_t& head = free_heads_[size_class];
  std::memcpy(at(ref.addr), &head, sizeof head);
  head = ref.addr;
  live_bytes_ -= slot_size(size_class);
  free_bytes_ += slot_size(size_class);
}

LineRef LineArena::rewrite_in_place(size_t byte, size_t room, std::string_view text) {
  std::memmove(at_byte(byte), text.data(), text.size());  // text may be the line's own
  live_bytes_ -= room - text.size();
  free_bytes_ += room - text.size();
  return in_place_at(byte, text.size());
}

std::string_view LineArena::text(LineRef ref) const {
  if (ref.length == 0) return {};
  if (ref.length == long_line) return long_lines_[ref.addr];
  if (is_in_place(ref)) return {at_byte(byte_of(ref)), length_of(ref)};
  return {at(ref.addr), ref.length};
}

bool LineArena::followed_by(LineRef ref, std::string_view end) const {
  if (ref.length == 0 || ref.length == long_line) return false;
  const size_t byte = byte_of(ref) + length_of(ref);
  if (byte % block_bytes + end.size() > block_bytes) return false;
  return std::memcmp(at_byte(byte), end.data(), end.size()) == 0;
}

std::span<char> LineArena::open_image() {
  char* block = static_cast<char*>(platform::allocate_block(block_bytes));
  if (block == nullptr) throw std::bad_alloc();
  return open_image(block);
}

std::span<char> LineArena::open_image(char* block) {
  std::unique_ptr<char[], BlockRelease> owned(block);
  if (image_open_) close_image(0);
  if (blocks_.size() >= max_blocks) throw std::bad_alloc();
  const uint32_t end = static_cast<uint32_t>(blocks_.size() * block_units);
  blocks_.push_back(std::move(owned));
  // Slots never go into the image: when they would have started a block,
  // they start the one after it.
  if (next_ == end) next_ = end + block_units;
  image_block_ = blocks_.size() - 1;
  image_open_ = true;
  image_live_ = 0;
  return {block, block_bytes};
}

void LineArena::close_image(size_t filled) {
  if (!image_open_) return;
  image_open_ = false;
  const size_t used = round_up(filled);
  free_bytes_ += used - image_live_;  // line ends, lines left out, the last piece
  if (image_block_ + 1 == blocks_.size() && next_ == blocks_.size() * block_units) {
    next_ = static_cast<uint32_t>((image_block_ * block_bytes + used) / unit);  // slots go on after the image
  } else {
    free_bytes_ += block_bytes - used;
  }
  image_live_ = 0;
}

bool LineArena::wants_compaction() const {
  return !image_open_ && free_bytes_ > compaction_floor && free_bytes_ > live_bytes_ / 4;
}

// Slots and lines in place taken in address order and packed from byte 0
// only ever move down (a line in place keeps exactly its length, a slot its
// size at a 4-byte boundary), so each move stays clear of those still to come.
void LineArena::compact(std::span<LineRef> first, std::span<LineRef> second) {
  if (image_open_) return;  // the loader still fills the image block
  std::vector<LineRef*> stored;
  for (std::span<LineRef> part : {first, second})
    for (LineRef& ref : part)
      if (ref.length != 0 && ref.length != long_line) stored.push_back(&ref);
  std::sort(stored.begin(), stored.end(), [](const LineRef* a, const LineRef* b) { return byte_of(*a) < byte_of(*b); });

  size_t next = 0;
  size_t waste = 0;
  for (LineRef* ref : stored) {
    const bool exact = is_in_place(*ref);
    const size_t length = length_of(*ref);
    const size_t size = exact ? length : slot_size(class_of(length));
    if (!exact) {
      waste += round_up(next) - next;
      next = round_up(next);
    }
    if (next % block_bytes + size > block_bytes) {
      waste += block_bytes - next % block_bytes;
      next = (next / block_bytes + 1) * block_bytes;
    }
    const size_t from = byte_of(*ref);
    if (next != from) std::memmove(at_byte(next), at_byte(from), length);
    if (exact) {
      *ref = in_place_at(next, length);
    } else {
      ref->addr = static_cast<uint32_t>(next / unit);
    }
    next += size;
  }
  waste += round_up(next) - next;
  next = round_up(next);
  next_ = static_cast<uint32_t>(next / unit);
  blocks_.resize((next + block_bytes - 1) / block_bytes);
  std::fill(free_heads_.begin(), free_heads_.end(), no_slot);
  free_bytes_ = waste;
}

size_t LineArena::memory_used() const {
  size_t bytes = blocks_.capacity() * sizeof(blocks_[0]) + blocks_.size() * block_bytes;
  bytes += free_heads_.capacity() * sizeof(uint32_t) + free_long_.capacity() * sizeof(uint32_t);
  bytes += long_lines_.capacity() * sizeof(std::string);
  for (const std::string& s : long_lines_) bytes += s.capacity();
  return bytes;
}

}  // namespace vellux
