// The memory a Copy takes, in a process of its own: a text of 1,000,000 lines
// of 40 to 78 characters, then a Copy of 100,000 of them into the paste
// buffer. The growth of the peak resident size during the Copy, against the
// block's bytes, must stay at or below 1.5 plus one 2 MiB block of line
// storage. Exits with 1 when it does not.
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_support.hh"
#include "blocks/blocks.hh"
#include "text/buffer.hh"

namespace {

constexpr int32_t text_size = 1'000'000, block_size = 100'000;
constexpr double limit = 1.5;
constexpr long long slack = 2 << 20;

std::string random_line(std::mt19937& rng) {
  std::string line(40 + rng() % 39, ' ');
  for (char& c : line) c = static_cast<char>(32 + rng() % 95);
  return line;
}

}  // namespace

int main() {
  using namespace vellux;
  bench::fresh_editor(text_size + 10);
  std::mt19937 rng(1);
  for (int32_t n = 1; n <= text_size; ++n) text_lines.append(n, random_line(rng));
  lines_used = text_size;
  const int32_t first = text_size / 2 - block_size / 2, last = first + block_size - 1;
  long long bytes = 0;
  for (int32_t n = first; n <= last; ++n) bytes += text_lines.length(n);

  // The peak starts again from the present size (clear_refs 5), so that what
  // follows is the Copy's own.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long long before = bench::status_bytes("VmRSS:");
  fill_paste_buffer(first, last);
  const long long peak = bench::status_bytes("VmHWM:");
  const long long growth = peak - before;
  const double ratio = static_cast<double>(growth) / static_cast<double>(bytes);
  std::printf("copy memory: %d of %d lines, %lld block bytes, peak RSS grew by %lld bytes, ratio %.3f "
              "(limit %.1f and 2 MiB)\n",
              block_size, text_size, bytes, growth, ratio, limit);
  if (before > 0 && peak > 0 && growth <= static_cast<long long>(limit * static_cast<double>(bytes)) + slack)
    return 0;
  std::fprintf(stderr, "FAILED: copy memory: the Copy's peak is %.3f times the block\n", ratio);
  return 1;
}
