// A file read into fresh blocks by threads of their own while the caller
// works on the blocks already read: the page faults and the copying out of
// the page cache run beside the caller's scan, and on several cores at once.
// Block i holds the file's bytes from start + i * stride on (stride of them,
// fewer in the last block) after `head` bytes left for the caller.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <span>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.hh"

namespace vellux::platform {

// How many reader threads help on this machine: none on one core.
int reader_threads();

class ReadAhead {
 public:
  // The blocks come from allocate_block(block_bytes); nothing is read
  // before allow(). With readers == 0, take() reads each block itself.
  ReadAhead(const InputFile& file, long long start, long long size, size_t block_bytes, size_t head, int readers);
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
  // Where the LF bytes of block i lie, counted from the end of its head
  // room, in order, as the reader found them: valid until the next take().
  // Empty for a block without readers, and for the last block.
  std::span<const uint32_t> line_feeds() const { return {feeds_.data, feeds_.count}; }

 private:
  // Offsets of LF bytes, in a mapping of their own (given back whole).
  struct Feeds {
    uint32_t* data = nullptr;
    size_t count = 0;
    size_t bytes = 0;
  };
  struct Slot {
    char* block = nullptr;
    size_t got = 0;
    int system_error = 0;
    bool done = false;
    Feeds feeds;
  };
  // The file's bytes block i holds: the stride, fewer in the last block.
  size_t wanted(size_t i) const;
  void read_block(size_t i, Slot& slot) const;
  static void find_line_feeds(const char* bytes, size_t n, Feeds& feeds);
  static void release(Feeds& feeds);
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
  std::vector<std::thread> readers_;
  Feeds feeds_;  // those of the block taken last
};

}  // namespace vellux::platform
