#include "platform/memory.hh"

#include <sys/mman.h>

#include <cstdint>

namespace vellux::platform {

void* allocate_block(size_t bytes, bool huge) {
  // Map a huge page more than asked, then cut the block out at a huge-page
  // boundary and give the rest back.
  const size_t mapped = bytes + huge_page_bytes;
  void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + huge_page_bytes - 1) & ~(uintptr_t{huge_page_bytes} - 1);
  if (aligned > start) munmap(p, aligned - start);
  const uintptr_t end = start + mapped, block_end = aligned + bytes;
  if (end > block_end) munmap(reinterpret_cast<void*>(block_end), end - block_end);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(aligned), bytes, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void free_block(void* block, size_t bytes) {
  if (block) munmap(block, bytes);
}

void* grow_array(void* array, size_t old_bytes, size_t& bytes) {
  constexpr size_t page = 4096;
  const size_t step = bytes < huge_page_bytes ? page : huge_page_bytes;
  bytes = (bytes + step - 1) / step * step;
  void* place = allocate_block(bytes, step == huge_page_bytes);
  if (place == nullptr) return nullptr;
  // The old pages move to the start of the new place, which they replace.
  if (array != nullptr && old_bytes > 0 &&
      mremap(array, old_bytes, old_bytes, MREMAP_MAYMOVE | MREMAP_FIXED, place) == MAP_FAILED) {
    free_block(place, bytes);
    return nullptr;
  }
  return place;
}

void free_array(void* array, size_t bytes) { free_block(array, bytes); }

}  // namespace vellux::platform
