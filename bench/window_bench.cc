// The cost of a full redraw of the text window.
#include <benchmark/benchmark.h>

#include "bench/bench_support.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace {

void BM_redraw_window(benchmark::State& state) {
  vellux::bench::fresh_editor(1000);
  for (int n = 1; n <= 1000; ++n)
    vellux::text_lines.set(n, "The quick brown fox jumps over the lazy dog, again and again and again.");
  vellux::lines_used = 1000;
  for (auto _ : state) vellux::redraw_window();
}
BENCHMARK(BM_redraw_window);

}  // namespace
