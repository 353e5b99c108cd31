// The text's memory: an array grown from a few pages to many huge pages
// keeps every byte, each place is aligned for huge pages once it is large,
// and a failed growth leaves the old array as it was.
#include "platform/memory.hh"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace vellux::platform {
namespace {

uint32_t value(size_t i) { return static_cast<uint32_t>(i * 2654435761u); }

TEST(GrowArray, KeepsItsBytesFromSmallToHugePlaces) {
  uint32_t* array = nullptr;
  size_t bytes = 0, filled = 0;
  for (const size_t want : {size_t{5000}, size_t{1} << 20, size_t{3} << 20, size_t{7} << 20, size_t{20} << 20}) {
    size_t got = want;
    void* grown = grow_array(array, bytes, got);
    ASSERT_NE(grown, nullptr) << want;
    EXPECT_GE(got, want);
    EXPECT_EQ(got % (want < huge_page_bytes ? 4096 : huge_page_bytes), 0u) << want;
    if (want >= huge_page_bytes) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % huge_page_bytes, 0u) << want;
    }
    array = static_cast<uint32_t*>(grown);
    bytes = got;
    for (size_t i = 0; i < filled; ++i) ASSERT_EQ(array[i], value(i)) << "after growing to " << want;
    for (; filled < bytes / sizeof(uint32_t); ++filled) array[filled] = value(filled);
  }
  free_array(array, bytes);
}

TEST(GrowArray, NoMemoryLeavesTheOldArray) {
  size_t bytes = 8192;
  auto* array = static_cast<char*>(grow_array(nullptr, 0, bytes));
  ASSERT_NE(array, nullptr);
  std::memset(array, 'x', bytes);
  size_t more = size_t{1} << 62;  // more than any address space
  EXPECT_EQ(grow_array(array, bytes, more), nullptr);
  for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(array[i], 'x');
  free_array(array, bytes);
}

}  // namespace
}  // namespace vellux::platform
