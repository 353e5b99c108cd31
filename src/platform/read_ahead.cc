#include "platform/read_ahead.hh"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/memory.hh"
#include "platform/signals.hh"

namespace vellux::platform {

// The readers clear and fill fresh pages and scan them, the most work of a
// load: up to six share it (more gain nothing, the system's page allocation
// being shared), on every core but the caller's.
int reader_threads() {
  // The cores this process may run on (taskset, a container's share).
  cpu_set_t set;
  const int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set)
                                                                  : static_cast<int>(std::thread::hardware_concurrency());
  return cores <= 1 ? 0 : std::min(cores - 1, 6);
}

ReadAhead::ReadAhead(const InputFile& file, long long start, long long size, size_t block_bytes, size_t head,
                     int readers, BlockScan scan)
    : fd_(file.fd), start_(start), size_(std::max(size, 0LL)), block_bytes_(block_bytes), head_(head),
      stride_(block_bytes - head), scan_(std::move(scan)) {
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
    release(slot.marks);
  }
  release(marks_);
  release_spares();
}

size_t ReadAhead::wanted(size_t i) const {
  const long long from = static_cast<long long>(i) * static_cast<long long>(stride_);
  return static_cast<size_t>(std::min<long long>(static_cast<long long>(stride_), size_ - from));
}

// Reads block i into a fresh block, the byte before it too (but for the
// first); a short read (the file shrank) leaves got short, a failure of the
// system its number.
void ReadAhead::read_block(size_t i, Slot& slot) const {
  const long long from = static_cast<long long>(i) * static_cast<long long>(stride_);
  const size_t before = i > 0 && head_ > 0 ? 1 : 0;
  const size_t want = wanted(i) + before;
  // The last block, part empty, in small pages: its empty rest costs nothing.
  slot.block = static_cast<char*>(allocate_block(block_bytes_, head_ + want - before == block_bytes_));
  if (slot.block == nullptr) return;
  char* const into = slot.block + head_ - before;
  size_t got = 0;
  while (got < want) {
    const long long at = start_ + from - static_cast<long long>(before) + static_cast<long long>(got);
    const ssize_t r = ::pread(fd_, into + got, want - got, static_cast<off_t>(at));
    if (r < 0) {
      if (errno == EINTR) continue;
      slot.system_error = errno;
      break;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  slot.got = got > before ? got - before : 0;
}

// The caller's scan of a block read whole, into `marks` (a list given back
// before, or a new one); no marks when no memory is left for them.
void ReadAhead::scan_block(size_t i, Slot& slot, Marks marks) const {
  if (!scan_ || slot.block == nullptr || slot.system_error != 0 || slot.got < wanted(i)) {
    slot.marks = marks;
    return;
  }
  if (marks.data == nullptr) {
    marks.bytes = stride_ * sizeof(uint32_t);  // room for the most, only the pages used are touched
    void* p = mmap(nullptr, marks.bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    marks.data = static_cast<uint32_t*>(p);
  }
  marks.note = 0;
  marks.count = scan_(i, slot.block + head_, slot.got, marks.data, marks.note);
  slot.marks = marks;
}

void ReadAhead::release(Marks& marks) {
  if (marks.data != nullptr) munmap(marks.data, marks.bytes);
  marks = {};
}

void ReadAhead::release_spares() {
  for (Marks& marks : spare_) release(marks);
  spare_.clear();
}

// Reads and scans block next_, into a spare mark list when there is one;
// called and returning with the lock held, which is let go meanwhile.
ReadAhead::Slot ReadAhead::read_next(std::unique_lock<std::mutex>& lock) {
  const size_t i = next_++;
  Marks marks;
  if (!spare_.empty()) {
    marks = spare_.back();
    spare_.pop_back();
  }
  lock.unlock();
  Slot slot;
  read_block(i, slot);
  scan_block(i, slot, marks);
  lock.lock();
  return slot;
}

void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || next_ < allowed_; });
    if (stopping_) return;
    const size_t i = next_;
    Slot slot = read_next(lock);
    slot.done = true;
    slots_[i] = slot;
    if (i == waited_for_) ready_.notify_one();
  }
}

void ReadAhead::allow(size_t end) {
  end = std::min(end, slots_.size());
  size_t more = 0;
  {
    std::lock_guard lock(mutex_);
    if (end <= allowed_) return;
    more = end - allowed_;
    allowed_ = end;
  }
  // As many readers woken as there are blocks to read: waking the others
  // costs the system more than the reading.
  if (more < readers_.size()) {
    for (size_t k = 0; k < more; ++k) work_.notify_one();
  } else {
    work_.notify_all();
  }
}

char* ReadAhead::take(size_t i, size_t& got, FileError& error) {
  Slot slot;
  std::unique_lock lock(mutex_);
  allowed_ = std::max(allowed_, std::min(i + 1, slots_.size()));
  // The last block's marks are used again.
  if (marks_.data != nullptr) spare_.push_back(marks_);
  marks_ = {};
  if (next_ == i) {
    // No reader has begun it: it is read here rather than waited for, so
    // that the caller's core shares the reading when the readers are few.
    slot = read_next(lock);
  } else {
    waited_for_ = i;
    // A reader held up by a slow file system holds no ending signal up.
    while (!ready_.wait_for(lock, std::chrono::milliseconds(100), [&] { return slots_[i].done; })) {
      if (!termination_signal()) continue;
      lock.unlock();
      check_termination();
      lock.lock();
    }
    waited_for_ = no_block;
    slot = slots_[i];
    slots_[i].block = nullptr;
    slots_[i].marks = {};
  }
  // Every block begun: the spare lists are given back.
  if (next_ >= slots_.size()) release_spares();
  lock.unlock();
  marks_ = slot.marks;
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
