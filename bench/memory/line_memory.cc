// The memory goal of the line array, in a process of its own: the editor
// started with a 2 GB memory figure (max_lines about 23 million), a text of
// 1,300,000 lines of about 77 characters loaded, then edited. The peak
// resident size of the whole process, divided by the bytes of the text, must
// stay at or below 1.3. Exits with 1 when it does not.
#include <cstdio>
#include <random>
#include <string>

#include "bench/bench_support.hh"
#include "text/buffer.hh"

namespace {

constexpr int32_t text_size = 1'300'000;
constexpr double limit = 1.3;

// VmHWM, the peak resident set of this process, in bytes.
long long peak_resident_bytes() { return vellux::bench::status_bytes("VmHWM:"); }

// 70 to 84 printable characters, 77 on average.
std::string random_line(std::mt19937& rng) {
  std::string line(70 + rng() % 15, ' ');
  for (char& c : line) c = static_cast<char>(32 + rng() % 95);
  return line;
}

long long text_bytes() {
  long long bytes = 0;
  for (int32_t n = 1; n <= vellux::lines_used; ++n) bytes += vellux::text_lines.length(n);
  return bytes;
}

bool report(const char* stage, long long peak, long long bytes) {
  const double ratio = static_cast<double>(peak) / static_cast<double>(bytes);
  std::printf("line memory, %s: %d lines, %lld text bytes, peak RSS %lld bytes, ratio %.3f (limit %.1f)\n", stage,
              vellux::lines_used, bytes, peak, ratio, limit);
  if (peak > 0 && ratio <= limit) return true;
  std::fprintf(stderr, "FAILED: line memory, %s: peak RSS is %.3f times the text, above %.1f\n", stage, ratio,
               limit);
  return false;
}

}  // namespace

int main() {
  using namespace vellux;
  bench::fresh_editor(23'000'000);
  std::printf("line memory: max_lines %d, peak RSS %lld bytes before loading\n", max_lines, peak_resident_bytes());

  // Loading: each line made on its own, so that no copy of the text is held
  // outside the line array.
  std::mt19937 rng(1);
  for (int32_t n = 1; n <= text_size; ++n) text_lines.set(n, random_line(rng));
  lines_used = text_size;
  bool ok = report("loaded", peak_resident_bytes(), text_bytes());

  // Editing: lines re-typed all over the text, and lines inserted and deleted
  // around places the cursor jumps to.
  for (int i = 0; i < 2'000'000; ++i) text_lines.set(1 + static_cast<int32_t>(rng() % lines_used), random_line(rng));
  for (int jump = 0; jump < 200; ++jump) {
    const int32_t at = 1 + static_cast<int32_t>(rng() % (lines_used - 100));
    for (int i = 0; i < 50; ++i) {
      insert_line_at(at + i, random_line(rng));
      delete_line_at(at + 50 - i);
    }
  }
  ok = report("edited", peak_resident_bytes(), text_bytes()) && ok;
  return ok ? 0 : 1;
}
