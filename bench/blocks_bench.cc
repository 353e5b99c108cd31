// Block commands on a text of 1,000,000 lines of 40 to 78 characters, each
// figure beside its reference taken in the same run: Copy, Paste and Delete
// of a block against one memcpy of its bytes, Sort of the whole text against
// `LC_ALL=C sort --parallel=1` of the same lines, and Align against one read
// of the block's bytes.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.hh"
#include "blocks/blocks.hh"
#include "print/layout.hh"
#include "text/buffer.hh"

extern char** environ;

namespace {

using namespace vellux;
using Clock = std::chrono::steady_clock;

constexpr int32_t text_size = 1'000'000;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Words of 2 to 9 letters, either case, to a line of 40 to 78 characters.
std::string random_line(std::mt19937& rng) {
  const size_t length = 40 + rng() % 39;
  std::string line;
  while (line.size() < length) {
    if (!line.empty()) line += ' ';
    for (unsigned n = 2 + rng() % 8; n > 0 && line.size() < length; --n)
      line += static_cast<char>((rng() % 4 == 0 ? 'A' : 'a') + rng() % 26);
  }
  return line;
}

std::vector<std::string> random_lines(int32_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::string> lines(static_cast<size_t>(count));
  for (std::string& line : lines) line = random_line(rng);
  return lines;
}

// The editor with these lines as its text.
void load(const std::vector<std::string>& lines) {
  bench::fresh_editor(text_size + 200'000);  // room for a pasted block
  for (size_t n = 0; n < lines.size(); ++n) text_lines.append(static_cast<int>(n) + 1, lines[n]);
  lines_used = static_cast<int32_t>(lines.size());
}

// One memcpy of `bytes` bytes into fresh memory, as a copy of the block
// needs fresh memory too.
double memcpy_ms(const std::vector<char>& source) {
  const auto start = Clock::now();
  std::unique_ptr<char[]> target(new char[source.size()]);
  std::memcpy(target.get(), source.data(), source.size());
  benchmark::DoNotOptimize(target.get());
  return ms_since(start);
}

// Copy, Paste and Delete of a block of range(1) lines in the middle of a
// text of range(0) lines; the text is put back between them, unmeasured.
void BM_block_copy_paste_delete(benchmark::State& state) {
  const int32_t lines = static_cast<int32_t>(state.range(0)), size = static_cast<int32_t>(state.range(1));
  load(random_lines(lines, 1));
  const int32_t first = lines / 2 - size / 2, last = first + size - 1;
  std::vector<char> block_bytes;
  for (int32_t n = first; n <= last; ++n) {
    const std::string_view line = text_lines.view(n);
    block_bytes.insert(block_bytes.end(), line.begin(), line.end());
  }
  double copy = 0, paste = 0, erase = 0, reference = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    fill_paste_buffer(first, last);
    copy += ms_since(start);

    cur_line = first;
    cur_row = 3;
    start = Clock::now();
    insert_paste_buffer();
    paste += ms_since(start);
    text_lines.remove_range(first, size);
    lines_used -= size;

    block_marked = true;
    block_begin = first;
    block_end = last;
    start = Clock::now();
    remove_block_lines();
    erase += ms_since(start);
    cur_line = first;
    insert_paste_buffer();

    reference += memcpy_ms(block_bytes);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["block_MB"] = static_cast<double>(block_bytes.size()) / 1e6;
  state.counters["copy_ms"] = copy / runs;
  state.counters["paste_ms"] = paste / runs;
  state.counters["delete_ms"] = erase / runs;
  state.counters["memcpy_ms"] = reference / runs;
  state.counters["copy/memcpy"] = copy / reference;
  state.counters["paste/memcpy"] = paste / reference;
  state.counters["delete/memcpy"] = erase / reference;
}
BENCHMARK(BM_block_copy_paste_delete)
    ->Args({text_size, 100'000})
    ->Args({text_size, 10'000})
    ->Args({200'000, 100'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The wall time of `LC_ALL=C sort --parallel=1` of the lines as a file.
double gnu_sort_ms(const std::vector<std::string>& lines) {
  char dir[] = "/tmp/vellux-sort-XXXXXX";
  if (mkdtemp(dir) == nullptr) return -1;
  const std::string file = std::string(dir) + "/lines.txt";
  {
    std::ofstream out(file, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
  }
  const char* argv[] = {"sort", "--parallel=1", "-o", "/dev/null", file.c_str(), nullptr};
  std::vector<char*> env;
  std::string locale = "LC_ALL=C";
  env.push_back(locale.data());
  env.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, "sort", nullptr, nullptr, const_cast<char**>(argv), env.data()) == 0)
    waitpid(pid, &status, 0);
  const double ms = ms_since(start);
  std::remove(file.c_str());
  rmdir(dir);
  return status == 0 ? ms : -1;
}

// Sort of the whole text as one block: random lines, the same lines sorted,
// reversed and as an organ pipe (rising, then falling).
void BM_sort_whole_text(benchmark::State& state) {
  const std::vector<std::string> random = random_lines(text_size, 2);
  std::vector<std::string> sorted = random;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return line_less(a, b); });
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::string> organ;
  for (size_t i = 0; i < sorted.size(); i += 2) organ.push_back(sorted[i]);
  for (size_t i = sorted.size() - 1 - sorted.size() % 2; i < sorted.size(); i -= 2) organ.push_back(sorted[i]);
  const std::vector<std::string>* inputs[] = {&random, &sorted, &reversed, &organ};
  double ms[4] = {}, gnu = 0;
  load(random);
  for (auto _ : state) {
    for (int k = 0; k < 4; ++k) {
      for (int32_t n = 1; n <= text_size; ++n) text_lines.set(n, (*inputs[k])[static_cast<size_t>(n) - 1]);
      const auto start = Clock::now();
      sort_lines(1, text_size);
      ms[k] += ms_since(start);
      if (text_lines.view(1) != sorted.front() || text_lines.view(text_size) != sorted.back())
        state.SkipWithError("the text is not sorted");
    }
    gnu += gnu_sort_ms(random);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["random_ms"] = ms[0] / runs;
  state.counters["sorted_ms"] = ms[1] / runs;
  state.counters["reversed_ms"] = ms[2] / runs;
  state.counters["organ_ms"] = ms[3] / runs;
  state.counters["gnu_sort_ms"] = gnu / runs;
  state.counters["random/gnu"] = ms[0] / gnu;
  state.counters["worst/random"] = std::max({ms[1], ms[2], ms[3]}) / ms[0];
}
BENCHMARK(BM_sort_whole_text)->Unit(benchmark::kMillisecond)->Iterations(2);

// Align of a block of range(0) lines in the middle of the text at width 60,
// beside one read of the block's bytes; the block is put back unmeasured.
void BM_align_block(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const std::vector<std::string> lines = random_lines(text_size, 3);
  load(lines);
  text_width = 60;
  const int32_t first = text_size / 2 - size / 2, last = first + size - 1;
  double align = 0, reference = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    long long sum = 0;
    for (int32_t n = first; n <= last; ++n)
      for (unsigned char c : text_lines.view(n)) sum += c;
    benchmark::DoNotOptimize(sum);
    reference += ms_since(start);

    block_marked = true;
    block_begin = first;
    block_end = last;
    const int32_t before = lines_used;
    start = Clock::now();
    align_block();
    align += ms_since(start);
    const int32_t count = lines_used - before + size;
    text_lines.remove_range(first, count);
    text_lines.insert_range(first, size, [&](int k) { return std::string_view(lines[first - 1 + k]); });
    lines_used = before;
  }
  state.counters["align_ms"] = align / static_cast<double>(state.iterations());
  state.counters["read_ms"] = reference / static_cast<double>(state.iterations());
  state.counters["align/read"] = align / reference;
}
BENCHMARK(BM_align_block)->Arg(100'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
