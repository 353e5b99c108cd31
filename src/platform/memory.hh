// Large blocks of memory for the text, on huge pages where the system offers
// them: a 100 MB text then costs a few dozen page faults instead of 25,000.
#pragma once

#include <cstddef>

namespace vellux::platform {

constexpr size_t huge_page_bytes = size_t{2} << 20;

// A block of `bytes` (a multiple of huge_page_bytes), aligned to a huge page;
// nullptr when the system has no memory left. Without `huge`, the block is
// taken in small pages, as they are touched: for one that stays part empty.
void* allocate_block(size_t bytes, bool huge = true);
void free_block(void* block, size_t bytes);

// An array that grows by moving its pages to a larger place, never by
// copying its bytes, on huge pages once it is large: the records of a long
// text. bytes is rounded up to what the place holds (whole pages, whole huge
// pages from one on). nullptr, the old array kept, when no memory is left.
void* grow_array(void* array, size_t old_bytes, size_t& bytes);
void free_array(void* array, size_t bytes);

}  // namespace vellux::platform
