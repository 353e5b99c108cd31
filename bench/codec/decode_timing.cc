// The UTF-8 of a whole file taken for what it is, then decoded into code
// page 437 where it lies, 1024 lines at a time as the loader does, in
// memory, in a process of its own; the best of five of each is printed as
// "SCAN_MS DECODE_MS BYTES_OUT".
//   decode_timing FILE
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text_codec.hh"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_timing FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  using clock = std::chrono::steady_clock;
  auto ms = [](clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  double scan_best = 1e18, decode_best = 1e18;
  size_t out = 0;
  std::string copy = bytes;
  for (int run = 0; run < 5; ++run) {
    copy.assign(bytes);  // the same pages each time, written before the clock starts
    auto t0 = clock::now();
    vellux::platform::Utf8Scan scan;
    scan.add(copy.data(), copy.size());
    scan.finish();
    auto t1 = clock::now();
    out = 0;
    for (size_t at = 0; at < copy.size();) {
      size_t end = at;
      for (int line = 0; line < 1024 && end < copy.size(); ++line) {
        const void* lf = std::memchr(copy.data() + end, '\n', copy.size() - end);
        end = lf == nullptr ? copy.size() : static_cast<size_t>(static_cast<const char*>(lf) - copy.data()) + 1;
      }
      out += vellux::platform::decode_utf8_cp437(copy.data() + at, end - at);
      at = end;
    }
    auto t2 = clock::now();
    if (!scan.cp437_text()) {
      std::fprintf(stderr, "decode_timing: %s is not UTF-8 that code page 437 holds\n", argv[1]);
      return 1;
    }
    scan_best = std::min(scan_best, ms(t1 - t0));
    decode_best = std::min(decode_best, ms(t2 - t1));
  }
  std::printf("%.1f %.1f %zu\n", scan_best, decode_best, out);
  return 0;
}
