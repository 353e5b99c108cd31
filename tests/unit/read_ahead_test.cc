// Reading a file ahead into blocks by threads: each block holds its part of
// the file after the head room, with or without readers, and a failure or a
// file that shrank is told for the block it hits, not before.
#include "platform/read_ahead.hh"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files_fixture.hh"
#include "platform/files.hh"
#include "platform/memory.hh"
#include "support/test_support.hh"

namespace vellux::platform {
namespace {

constexpr size_t block_bytes = huge_page_bytes;
constexpr size_t head = 512;
constexpr size_t stride = block_bytes - head;

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  return s;
}

TEST(ReadAhead, EachBlockHoldsItsPartOfTheFileAfterTheHeadRoom) {
  const std::string dir = test::scratch();
  const std::string bytes = pattern(3 * stride + 1000);
  test::put(dir + "f", bytes);
  for (const long long start : {0LL, 700LL}) {
    for (const int readers : {0, 1, 2, 3}) {
      InputFile file;
      FileError error;
      ASSERT_TRUE(open_input(dir + "f", file, error));
      const long long size = file.size - start;
      ReadAhead reader(file, start, size, block_bytes, head, readers);
      ASSERT_EQ(reader.count(), 4u);
      reader.allow(2);
      std::string joined;
      for (size_t i = 0; i < reader.count(); ++i) {
        size_t got = 0;
        char* block = reader.take(i, got, error);
        ASSERT_NE(block, nullptr) << error.message;
        EXPECT_EQ(got, i < 3 ? stride : static_cast<size_t>(size) - 3 * stride);
        joined.append(block + head, got);
        free_block(block, block_bytes);
      }
      EXPECT_TRUE(joined == bytes.substr(static_cast<size_t>(start))) << readers << " readers from " << start;
      close_input(file);
    }
  }
}

// The scan runs once for each block read, with the byte before it (but for
// the first); its marks and note come with the block.
TEST(ReadAhead, EachBlockComesWithItsScan) {
  const std::string dir = test::scratch();
  const std::string bytes = pattern(3 * stride + 1000);
  test::put(dir + "f", bytes);
  const BlockScan scan = [](size_t block, const char* at, size_t n, uint32_t* marks, uint32_t& note) {
    note = static_cast<uint32_t>(block + 100);
    marks[0] = static_cast<unsigned char>(at[0]);
    marks[1] = block > 0 ? static_cast<unsigned char>(at[-1]) : 0;
    marks[2] = static_cast<uint32_t>(n);
    return size_t{3};
  };
  for (const int readers : {0, 1, 3}) {
    InputFile file;
    FileError error;
    ASSERT_TRUE(open_input(dir + "f", file, error));
    ReadAhead reader(file, 0, file.size, block_bytes, head, readers, scan);
    reader.allow(4);
    for (size_t i = 0; i < reader.count(); ++i) {
      size_t got = 0;
      char* block = reader.take(i, got, error);
      ASSERT_NE(block, nullptr) << error.message;
      const size_t from = i * stride;
      const std::vector<uint32_t> marks(reader.marks().begin(), reader.marks().end());
      EXPECT_EQ(marks, (std::vector<uint32_t>{static_cast<unsigned char>(bytes[from]),
                                              i > 0 ? static_cast<unsigned char>(bytes[from - 1]) : 0u,
                                              static_cast<uint32_t>(got)}))
          << readers << " readers, block " << i;
      EXPECT_EQ(reader.note(), i + 100);
      free_block(block, block_bytes);
    }
    close_input(file);
  }
}

TEST(ReadAhead, AShrunkFileIsError62AtTheFirstShortBlock) {
  const std::string dir = test::scratch();
  test::put(dir + "f", pattern(3 * stride));
  for (const int readers : {0, 2}) {
    InputFile file;
    FileError error;
    ASSERT_TRUE(open_input(dir + "f", file, error));
    const long long size = file.size;
    ASSERT_EQ(truncate((dir + "f").c_str(), static_cast<off_t>(stride + 10)), 0);
    ReadAhead reader(file, 0, size, block_bytes, head, readers);
    reader.allow(3);
    size_t got = 0;
    char* block = reader.take(0, got, error);
    ASSERT_NE(block, nullptr);
    free_block(block, block_bytes);
    EXPECT_EQ(reader.take(1, got, error), nullptr);
    EXPECT_EQ(error.number, error_input_past_end);
    EXPECT_EQ(error.message, "Input past end of file");
    close_input(file);
    test::put(dir + "f", pattern(3 * stride));
  }
}

// A reader that cannot read (a descriptor open for writing only) reports the
// system's failure; blocks read and never taken are given back.
TEST(ReadAhead, AFailureOfTheSystemInAReaderIsTheBlocksError) {
  const std::string dir = test::scratch();
  test::put(dir + "f", pattern(2 * stride));
  for (const int readers : {0, 2}) {
    InputFile file;
    file.fd = open((dir + "f").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file.fd, 0);
    file.size = static_cast<long long>(2 * stride);
    ReadAhead reader(file, 0, file.size, block_bytes, head, readers);
    size_t got = 0;
    FileError error;
    EXPECT_EQ(reader.take(0, got, error), nullptr);
    EXPECT_NE(error.number, 0);
    EXPECT_FALSE(error.message.empty());
    close_input(file);
  }
  InputFile file;
  FileError error;
  ASSERT_TRUE(open_input(dir + "f", file, error));
  {
    ReadAhead reader(file, 0, file.size, block_bytes, head, 2);
    reader.allow(2);  // read, never taken
  }
  close_input(file);
}

// Where no thread can be had (a process limit), the blocks are read all the
// same, by take() itself.
InputFile limited_file;
std::string limited_bytes;
int read_without_threads() {
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_NPROC, &none) != 0) return 2;
  ReadAhead reader(limited_file, 0, limited_file.size, block_bytes, head, 2);
  std::string joined;
  for (size_t i = 0; i < reader.count(); ++i) {
    size_t got = 0;
    FileError error;
    char* block = reader.take(i, got, error);
    if (block == nullptr) return 3;
    joined.append(block + head, got);
    free_block(block, block_bytes);
  }
  return joined == limited_bytes ? 0 : 4;
}

TEST(ReadAhead, WithoutThreadsTheBlocksAreReadAllTheSame) {
  const test::SharedScratch scratch;
  const std::string dir = scratch.path();
  limited_bytes = pattern(2 * stride + 77);
  test::put(dir + "f", limited_bytes);
  FileError error;
  ASSERT_TRUE(open_input(dir + "f", limited_file, error));
  EXPECT_EQ(test::as_ordinary_user(read_without_threads), 0);
  close_input(limited_file);
}

}  // namespace
}  // namespace vellux::platform
