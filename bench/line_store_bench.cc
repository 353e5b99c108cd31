// The line array: inserting and deleting lines near the cursor, typing into a
// line and loading a text, in a text of 10 lines and of 1,000,000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "text/line_store.hh"

namespace {

constexpr int capacity = 23'000'000;  // the max_lines of a 2 GB memory figure

// Line n of a made-up text: 70 to 84 characters, 77 on average.
std::string text_line(int n) {
  std::string line(70 + static_cast<size_t>(n) % 15, ' ');
  for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>('a' + (n * 7 + i * 13) % 26);
  return line;
}

// One new line after line 1, then deleted again: Enter and Ctrl+Y at the top.
void insert_delete(vellux::LineStore& store, const std::string& line) {
  store.insert_at(2, line);
  store.remove_at(2);
}

// A text of `lines` lines, loaded, with the cursor gone to the top: the one
// move of the gap from the end to line 2 is made here, not timed
// (BM_insert_delete_far_apart shows what it costs).
void fill_store(vellux::LineStore& store, int lines) {
  store.reset(capacity);
  for (int n = 1; n <= lines; ++n) store.set(n, text_line(n));
  insert_delete(store, text_line(0));
}

// The same text as a file read in: its lines with CR LF after each in image
// blocks, their records made from the line ends as the loader makes them.
void load_store(vellux::LineStore& store, int lines) {
  store.reset(capacity);
  std::span<char> block = store.open_image();
  size_t filled = 0, start = 0;
  int index = 1;
  std::vector<uint32_t> ends;
  for (int n = 1; n <= lines; ++n) {
    const std::string line = text_line(n);
    if (filled + line.size() + 2 > block.size()) {
      store.append_lines(index, start, ends, 0, "\r\n");
      index += static_cast<int>(ends.size());
      ends.clear();
      store.close_image(filled);
      block = store.open_image();
      filled = start = 0;
    }
    std::memcpy(block.data() + filled, line.data(), line.size());
    std::memcpy(block.data() + filled + line.size(), "\r\n", 2);
    filled += line.size() + 2;
    ends.push_back(static_cast<uint32_t>(filled - 1));
  }
  store.append_lines(index, start, ends, 0, "\r\n");
  store.close_image(filled);
  insert_delete(store, text_line(0));
}

void BM_insert_delete_near_top(benchmark::State& state) {
  vellux::LineStore store;
  fill_store(store, static_cast<int>(state.range(0)));
  const std::string line = text_line(0);
  for (auto _ : state) insert_delete(store, line);
  benchmark::DoNotOptimize(store.view(2).data());
}
BENCHMARK(BM_insert_delete_near_top)->Arg(10)->Arg(1'000'000);

// Both sizes side by side, timed in turns in the same loop so that the ratio
// is taken under the same conditions; argument 1: the texts read in as files.
void BM_insert_delete_ratio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  constexpr int batch = 1000;
  vellux::LineStore small, large;
  const auto make = state.range(0) == 1 ? load_store : fill_store;
  make(small, 10);
  make(large, 1'000'000);
  const std::string line = text_line(0);
  clock::duration small_time{}, large_time{};
  long long pairs = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    for (int i = 0; i < batch; ++i) insert_delete(small, line);
    const auto t1 = clock::now();
    for (int i = 0; i < batch; ++i) insert_delete(large, line);
    const auto t2 = clock::now();
    small_time += t1 - t0;
    large_time += t2 - t1;
    pairs += batch;
  }
  const double small_ns = std::chrono::duration<double, std::nano>(small_time).count() / pairs;
  const double large_ns = std::chrono::duration<double, std::nano>(large_time).count() / pairs;
  state.counters["ns_10_lines"] = small_ns;
  state.counters["ns_1M_lines"] = large_ns;
  state.counters["ratio_1M_to_10"] = large_ns / small_ns;
}
BENCHMARK(BM_insert_delete_ratio)->Arg(0)->Arg(1);

// Typing at the end of a line: the line grows one character at a time up to
// 79 and starts again, each keystroke one set().
void BM_type_into_line(benchmark::State& state) {
  vellux::LineStore store;
  fill_store(store, static_cast<int>(state.range(0)));
  std::string line;
  for (auto _ : state) {
    if (line.size() == 79) line.clear();
    line.push_back('x');
    store.set(5, line);
  }
  benchmark::DoNotOptimize(store.view(5).data());
}
BENCHMARK(BM_type_into_line)->Arg(10)->Arg(1'000'000);

// Loading: lines set one after another into an empty array.
void BM_load_lines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::vector<std::string> text;
  for (int n = 1; n <= 1000; ++n) text.push_back(text_line(n));
  vellux::LineStore store;
  for (auto _ : state) {
    store.reset(capacity);
    for (int n = 1; n <= lines; ++n) store.set(n, text[n % 1000]);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["bytes_per_line"] = static_cast<double>(store.memory_used()) / lines;
}
BENCHMARK(BM_load_lines)->Arg(1'300'000)->Unit(benchmark::kMillisecond);

// The price of the gap: the first edit far from the one before moves the
// records in between. Here every edit jumps between line 2 and line 999,990
// of 1,000,000, the worst case; editing there again costs as near the top.
void BM_insert_delete_far_apart(benchmark::State& state) {
  vellux::LineStore store;
  fill_store(store, 1'000'000);
  const std::string line = text_line(0);
  int at = 2;
  for (auto _ : state) {
    store.insert_at(at, line);
    store.remove_at(at);
    at = at == 2 ? 999'990 : 2;
  }
}
BENCHMARK(BM_insert_delete_far_apart)->Unit(benchmark::kMicrosecond);

}  // namespace
