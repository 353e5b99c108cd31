#include "platform/read_ahead.hh"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/memory.hh"

namespace vellux::platform {

// Two readers keep up with the caller's scan; more only contend for the
// system's page allocation (measured slower from four on).
int reader_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : static_cast<int>(std::min(cores - 1, 2u));
}

ReadAhead::ReadAhead(const InputFile& file, long long start, long long size, size_t block_bytes, size_t head,
                     int readers)
    : fd_(file.fd), start_(start), size_(std::max(size, 0LL)), block_bytes_(block_bytes), head_(head),
      stride_(block_bytes - head) {
  slots_.resize(static_cast<size_t>((size_ + static_cast<long long>(stride_) - 1) / static_cast<long long>(stride_)));
  readers = std::min(readers, static_cast<int>(slots_.size()));
  if (readers <= 0) return;
  readers_.reserve(static_cast<size_t>(readers));
  // The readers take no signal: the program notices them where it always has.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  for (int r = 0; r < readers; ++r) {
    try {
      readers_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: fewer readers, or none (take() then reads)
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

ReadAhead::~ReadAhead() { stop(); }

void ReadAhead::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& reader : readers_) reader.join();
  readers_.clear();
  for (Slot& slot : slots_) {
    free_block(slot.block, block_bytes_);
    slot.block = nullptr;
    release(slot.feeds);
  }
  release(feeds_);
}

size_t ReadAhead::wanted(size_t i) const {
  const long long from = static_cast<long long>(i) * static_cast<long long>(stride_);
  return static_cast<size_t>(std::min<long long>(static_cast<long long>(stride_), size_ - from));
}

// Reads block i into a fresh block; a short read (the file shrank) leaves
// got short, a failure of the system its number.
void ReadAhead::read_block(size_t i, Slot& slot) const {
  const long long from = static_cast<long long>(i) * static_cast<long long>(stride_);
  const size_t want = wanted(i);
  // The last block, part empty, in small pages: its empty rest costs nothing.
  slot.block = static_cast<char*>(allocate_block(block_bytes_, head_ + want == block_bytes_));
  if (slot.block == nullptr) return;
  while (slot.got < want) {
    const ssize_t r = ::pread(fd_, slot.block + head_ + slot.got, want - slot.got,
                              static_cast<off_t>(start_ + from + static_cast<long long>(slot.got)));
    if (r < 0) {
      if (errno == EINTR) continue;
      slot.system_error = errno;
      return;
    }
    if (r == 0) return;
    slot.got += static_cast<size_t>(r);
  }
}

// The LF bytes found in a reader, so that the caller only goes through a
// list; none when no memory is left for it (the caller then looks itself).
void ReadAhead::find_line_feeds(const char* bytes, size_t n, Feeds& feeds) {
  feeds.bytes = n * sizeof(uint32_t);  // room for the worst case, only the pages used are touched
  void* p = mmap(nullptr, feeds.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    feeds = {};
    return;
  }
  feeds.data = static_cast<uint32_t*>(p);
  const char* at = bytes;
  const char* const end = bytes + n;
  while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
    at = static_cast<const char*>(found);
    feeds.data[feeds.count++] = static_cast<uint32_t>(at - bytes);
    ++at;
  }
}

void ReadAhead::release(Feeds& feeds) {
  if (feeds.data != nullptr) munmap(feeds.data, feeds.bytes);
  feeds = {};
}

void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || next_ < allowed_; });
    if (stopping_) return;
    const size_t i = next_++;
    lock.unlock();
    Slot slot;
    read_block(i, slot);
    if (slot.block != nullptr && slot.system_error == 0 && i + 1 < slots_.size())
      find_line_feeds(slot.block + head_, slot.got, slot.feeds);
    lock.lock();
    slot.done = true;
    slots_[i] = slot;
    ready_.notify_all();
  }
}

void ReadAhead::allow(size_t end) {
  end = std::min(end, slots_.size());
  {
    std::lock_guard lock(mutex_);
    if (end <= allowed_) return;
    allowed_ = end;
  }
  work_.notify_all();
}

char* ReadAhead::take(size_t i, size_t& got, FileError& error) {
  release(feeds_);
  Slot slot;
  if (readers_.empty()) {
    read_block(i, slot);
  } else {
    allow(i + 1);
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slots_[i].done; });
    slot = slots_[i];
    slots_[i].block = nullptr;
    slots_[i].feeds = {};
  }
  feeds_ = slot.feeds;
  if (slot.block == nullptr) throw std::bad_alloc();
  if (slot.system_error != 0 || slot.got < wanted(i)) {
    free_block(slot.block, block_bytes_);
    error = slot.system_error != 0 ? file_error(slot.system_error, "")
                                   : FileError{error_input_past_end, "Input past end of file"};
    return nullptr;
  }
  got = slot.got;
  return slot.block;
}

}  // namespace vellux::platform
