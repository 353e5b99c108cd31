// Loading and saving in the process itself: the file format's splitting and
// the writing, without the start and end of a program around them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench_support.hh"
#include "core/startup.hh"
#include "files/files.hh"
#include "platform/host.hh"
#include "platform/hosts/headless/host.hh"
#include "text/buffer.hh"

namespace {

constexpr int32_t bench_lines = 200000;  // about 10 MB

// Makes the directory and its input file on the first call only; the static path serves both
// benchmarks afterwards.
std::string bench_dir() {
  static std::string dir;
  if (dir.empty()) {
    char name[] = "/tmp/vellux-files-bench.XXXXXX";
    dir = std::string(mkdtemp(name)) + "/";
    // The stream closes at the end of this block, so the file is complete before its path is
    // returned.
    std::ofstream out(dir + "in.txt", std::ios::binary);
    for (int32_t i = 0; i < bench_lines; ++i)
      out << "Line " << i << " of a text that is read back in chunks of 256 bytes.\r\n";
  }
  return dir;
}

// Replaces the host with one whose script starts from its first key, so a pass never depends on
// what an earlier one consumed.
void answer(const char* script) {
  std::string error;
  vellux::platform::set_host(vellux::platform::make_script_host(script, "bench", error));
}

void BM_load_crlf_file(benchmark::State& state) {
  const std::string dir = bench_dir();
  // The division comes first and truncates: 200000 / 95 is 2105, so room is asked for 211,500
  // lines and the file fills just under 95% of it.
  vellux::bench::fresh_editor(bench_lines / 95 * 100 + 1000);  // within the load limit
  for (auto _ : state) {
    // Runs inside the timed loop, so making the host counts in the figure.
    answer("key a\n");
    vellux::file_dir = dir;
    vellux::file_name = "in.txt";
    vellux::cmdline_length = 1;
    vellux::read_or_merge();
    benchmark::DoNotOptimize(vellux::lines_used);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(vellux::lines_used) * 70);
}
BENCHMARK(BM_load_crlf_file)->Unit(benchmark::kMillisecond);

// Loads the text once before the loop, so the passes time only the saving, with the removal and
// the new host.
void BM_save_lines(benchmark::State& state) {
  const std::string dir = bench_dir();
  vellux::bench::fresh_editor(bench_lines / 95 * 100 + 1000);  // within the load limit
  answer("key a\n");
  vellux::file_dir = dir;
  vellux::file_name = "in.txt";
  vellux::cmdline_length = 1;
  vellux::read_or_merge();
  for (auto _ : state) {
    // Each pass then saves to a name that does not exist, as the first one does.
    std::remove((dir + "out.txt").c_str());
    answer("key enter\n");
    vellux::file_name = "out.txt";
    vellux::save_lines(1, vellux::lines_used, "File");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(vellux::lines_used) * 70);
}
BENCHMARK(BM_save_lines)->Unit(benchmark::kMillisecond);

}  // namespace
