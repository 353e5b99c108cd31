// count_words over the text of a file, in a process of its own: the file's
// lines (CR LF or LF) go into the line array as a load would leave them, then
// the best of five counts is printed as "WORDS MILLISECONDS".
//   word_count FILE
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "bench/bench_support.hh"
#include "text/buffer.hh"
#include "tools/status.hh"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: word_count FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "word_count: cannot read %s\n", argv[1]);
    return 1;
  }
  int32_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  vellux::bench::fresh_editor(lines + 1);

  std::string_view rest = bytes;
  int32_t n = 0;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    vellux::text_lines.append(++n, line);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  vellux::lines_used = n > 0 ? n : 1;

  int32_t words = 0;
  double best_ms = 1e300;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    words = vellux::count_words();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best_ms) best_ms = took.count();
  }
  std::printf("%d %.1f\n", words, best_ms);
  return 0;
}
