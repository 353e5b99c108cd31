// A file read into fresh blocks by threads of their own while the caller
// works on the blocks already read: the page faults and the copying out of
// the page cache run beside the caller's scan, and on several cores at once.
// Block i holds the file's bytes from start + i * stride on (stride of them,
// fewer in the last block) after `head` bytes left for the caller.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.hh"

namespace vellux::platform {

// How many reader threads help on this machine: none on one core.
int reader_threads();

// What a reader works out from a block as soon as it is read, beside the
// caller: up to n marks for the block's n bytes (their meaning is the
// caller's), how many it wrote, and one word of its own in note. For every
// block but the first, bytes[-1] is the file's byte before the block. It
// runs on the reader threads, on several blocks at once.
using BlockScan = std::function<size_t(size_t block, const char* bytes, size_t n, uint32_t* marks, uint32_t& note)>;

class ReadAhead {
 public:
  // The blocks come from allocate_block(block_bytes); nothing is read
  // before allow(). take() reads (and scans) a block no reader has begun
  // itself: every block, with readers == 0. head must be at least 1: the
  // byte before a block goes there.
  ReadAhead(const InputFile& file, long long start, long long size, size_t block_bytes, size_t head, int readers,
            BlockScan scan = {});
  // Stops the readers (a block being read is finished first) and frees
  // every block not taken.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  size_t stride() const { return stride_; }
  size_t count() const { return slots_.size(); }
  // The readers may read the blocks before `end`, no further.
  void allow(size_t end);
  // Block i, the next one not taken, once it is read; it is the caller's
  // from then on (free_block). nullptr with the failure when the file could
  // not be read (a file shorter than its size when opened is error 62);
  // std::bad_alloc when no memory was left for it.
  char* take(size_t i, size_t& got, FileError& error);
  // The scan's marks and note for the block taken last: valid until the
  // next take(). Without a scan, or without memory for them, none.
  std::span<const uint32_t> marks() const { return {marks_.data, marks_.count}; }
  uint32_t note() const { return marks_.note; }

 private:
  // A scan's marks, in a mapping of their own (given back whole).
  struct Marks {
    uint32_t* data = nullptr;
    size_t count = 0;
    size_t bytes = 0;
    uint32_t note = 0;
  };
  struct Slot {
    char* block = nullptr;
    size_t got = 0;
    int system_error = 0;
    bool done = false;
    Marks marks;
  };
  // The file's bytes block i holds: the stride, fewer in the last block.
  size_t wanted(size_t i) const;
  void read_block(size_t i, Slot& slot) const;
  void scan_block(size_t i, Slot& slot, Marks marks) const;
  static void release(Marks& marks);
  void release_spares();  // with mutex_ held
  Slot read_next(std::unique_lock<std::mutex>& lock);
  void stop();
  void run();

  int fd_;
  long long start_, size_;
  size_t block_bytes_, head_, stride_;
  std::mutex mutex_;
  std::condition_variable work_, ready_;
  std::vector<Slot> slots_;  // sized once: the readers write only their own slot, under mutex_
  size_t allowed_ = 0;       // blocks the readers may read
  size_t next_ = 0;          // the next block a reader takes up
  bool stopping_ = false;
  static constexpr size_t no_block = ~size_t{0};
  size_t waited_for_ = no_block;  // the block take() waits for
  std::vector<Marks> spare_;      // mark lists given back, for the readers to use again
  BlockScan scan_;
  std::vector<std::thread> readers_;
  Marks marks_;  // those of the block taken last
};

}  // namespace vellux::platform
