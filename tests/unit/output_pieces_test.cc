// Pieces handed to the output file in writes of bounded size: pieces far
// longer than one write, empty ones and more pieces than one call takes, in
// every mix, arrive whole and in order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "files_fixture.hh"
#include "platform/files.hh"

namespace vellux {
namespace {

TEST(OutputPieces, EveryMixArrivesWholeAndInOrder) {
  const std::string path = test::scratch() + "pieces.txt";
  std::mt19937 rng(5);
  std::string bytes(3 << 20, ' ');
  for (char& c : bytes) c = static_cast<char>('a' + rng() % 26);
  const size_t write = 128 * 1024;
  const std::vector<size_t> sizes = {0, 1, 2, write - 1, write, write + 1, 2 * write + 3, 3 << 19};
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string_view> pieces;
    std::string expected;
    for (size_t at = 0, n = 0; n < (round % 3 == 0 ? 3000u : 40u); ++n) {
      const size_t size = round % 3 == 0 ? rng() % 3 : sizes[rng() % sizes.size()];
      if (at + size > bytes.size()) at = 0;
      pieces.emplace_back(bytes.data() + at, size);
      expected.append(bytes, at, size);
      at += size;
    }
    platform::OutputFile out;
    platform::FileError error;
    ASSERT_TRUE(platform::open_output(path, platform::OutputMode::replace, out, error)) << error.message;
    ASSERT_TRUE(platform::write_output(out, "head ", 5, error));
    ASSERT_TRUE(platform::write_output_pieces(out, pieces, error)) << error.message;
    ASSERT_TRUE(platform::commit_output(out, "", error)) << error.message;
    const std::string written = test::get(path);
    ASSERT_EQ(written.size(), expected.size() + 5) << "round " << round;
    ASSERT_TRUE(written == "head " + expected) << "round " << round;
  }
}

}  // namespace
}  // namespace vellux
