// The editing keys at line 1 of a 10-line and of a 1,000,000-line text, side
// by side: a key costs the same whatever the length of the text. Each key runs
// through the key handler as typed; the text is put back between keys
// outside the measured time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_support.hh"
#include "core/menu.hh"
#include "edit/modes.hh"
#include "platform/keys.hh"
#include "print/layout.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace {

using namespace vellux;

const std::string sentence = "The quick brown fox jumps over the lazy dog, again and again.";
const std::string first = "Short first line";
const std::string second = "and a second one";
const std::string long_first = std::string(69, 'p') + " wwwwwwww";  // 78 characters

// A text of `lines` lines, the cursor on line 1, the window drawn.
void make_text(int32_t lines) {
  bench::fresh_editor(lines + 10);
  for (int32_t n = 1; n <= lines; ++n) text_lines.set(n, sentence);
  lines_used = lines;
  text_width = 79;
  cur_line = 1;
  cur_col = 1;
  cur_row = 3;
  redraw_window();
}

// Times one key per iteration; `before` puts the state in place, unmeasured.
template <class Setup>
void time_key(benchmark::State& state, int code, Setup before) {
  make_text(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    before();
    auto start = std::chrono::steady_clock::now();
    on_key(code);
    auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  benchmark::DoNotOptimize(lines_used);
}

void BM_type_character(benchmark::State& state) {
  time_key(state, 0x1E61, [] {
    insert_mode = true;
    text_lines.set(1, first);
    cur_line = 1;
    cur_col = 1;
    cur_row = 3;
  });
}

void BM_type_with_wrap(benchmark::State& state) {
  time_key(state, 0x1E61, [] {
    text_lines.set(1, long_first);
    text_lines.set(2, second);
    cur_line = 1;
    cur_col = 79;
    cur_row = 3;
  });
}

void BM_enter(benchmark::State& state) {
  time_key(state, platform::keycode::enter, [] {
    cur_line = 1;
    cur_col = 1;
    cur_row = 3;
  });
}

// Line 2 joins line 1 in full and is removed: both are put back (the first
// time, line 2 is inserted before the sentences).
void restore_two_lines() {
  if (text_lines.get(1) != first) {
    text_lines.set(1, first);
    insert_line_at(2, second);
    lines_inserted(2, 1);
  }
}

void BM_backspace_join(benchmark::State& state) {
  time_key(state, platform::keycode::backspace, [] {
    restore_two_lines();
    cur_line = 2;
    cur_col = 1;
    cur_row = 4;
  });
}

void BM_del_join(benchmark::State& state) {
  time_key(state, platform::keycode::del, [] {
    restore_two_lines();
    cur_line = 1;
    cur_col = static_cast<int32_t>(first.size()) + 1;
    cur_row = 3;
  });
}

// The short text and the long one, side by side.
void text_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_type_character)->Apply(text_sizes);
BENCHMARK(BM_type_with_wrap)->Apply(text_sizes);
BENCHMARK(BM_enter)->Apply(text_sizes);
BENCHMARK(BM_backspace_join)->Apply(text_sizes);
BENCHMARK(BM_del_join)->Apply(text_sizes);

}  // namespace
