// Find and Replace All over a large text, in a process of its own (run by
// search_find_replace.sh, which prints grep beside these figures): the text
// file is loaded as the editor loads it (its lines where they were read), then
//   memmem_ms           one memmem pass for the absent string over the file's bytes
//   find_case_ms        a Find for a string the text does not hold, with case
//   find_nocase_ms      the same without case
//   replace_all_ms      Replace All of WORD by WORD + "s" once the command's
//                       questions are answered (best of three, each on the
//                       text freshly loaded)
//   find_steps_ms       as many successful Find steps without replacing
//   drawn_step_us       one Find step that draws its redraw (no frames skipped)
// each printed as "name value". Exits with 1 when the text is not as expected.
//   search_timing FILE ABSENT WORD OCCURRENCES
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_support.hh"
#include "files/files.hh"
#include "platform/host.hh"
#include "platform/hosts/headless/host.hh"
#include "search/search.hh"
#include "text/buffer.hh"
#include "text/program.hh"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void cursor_to_start() {
  vellux::cur_line = 1;
  vellux::cur_col = 1;
  vellux::cur_row = 3;
}

// The best of three Finds of `absent`, each scanning the whole text.
double absent_find_ms(const std::string& absent, bool with_case) {
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    cursor_to_start();
    vellux::find_text = absent;
    vellux::case_sensitive = with_case;
    const auto start = Clock::now();
    vellux::find_next();
    best = std::min(best, ms_since(start));
    if (vellux::match_found) return -1;
  }
  return best;
}

// The best of three memmem passes over the file's bytes (mapped, so that
// they take no memory of the process's own).
double memmem_ms(const char* path, const std::string& absent, size_t& lines) {
  const int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return -1;
  const size_t size = static_cast<size_t>(st.st_size);
  void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  close(fd);
  if (mapped == MAP_FAILED) return -1;
  const char* bytes = static_cast<const char*>(mapped);
  lines = static_cast<size_t>(std::count(bytes, bytes + size, '\n'));
  double best = 1e30;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    const void* hit = memmem(bytes, size, absent.data(), absent.size());
    best = std::min(best, ms_since(start));
    if (hit != nullptr) best = -1;
  }
  munmap(mapped, size);
  return best;
}

// A fresh editor with the text file loaded as the editor loads it, then
// `answers` for the dialogs that follow. False when the lines are not as counted.
bool load_text(const std::string& path, size_t lines, const std::string& answers) {
  std::string error;
  vellux::platform::set_host(vellux::platform::make_script_host("key a\n" + answers, "search_timing", error));
  vellux::bench::fresh_editor(static_cast<int32_t>(lines / 95 * 100 + 1000));  // within the load limit
  const size_t slash = path.rfind('/');
  vellux::file_dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  vellux::file_name = path.substr(slash + 1);
  vellux::cmdline_length = 1;
  vellux::read_or_merge();
  if (static_cast<size_t>(vellux::lines_used) == lines) return true;
  std::fprintf(stderr, "search_timing: %d lines loaded, not %zu\n", vellux::lines_used, lines);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: search_timing FILE ABSENT WORD OCCURRENCES\n");
    return 2;
  }
  const std::string absent = argv[2], word = argv[3];
  const long occurrences = std::stol(argv[4]);

  size_t lines = 0;
  const double memmem_pass = memmem_ms(argv[1], absent, lines);
  if (memmem_pass < 0) {
    std::fprintf(stderr, "search_timing: %s is empty, unreadable or holds \"%s\"\n", argv[1], absent.c_str());
    return 1;
  }

  // Answers for the dialogs: the load, then the not-found alerts of the six
  // Finds and of the first Replace All.
  std::string alerts;
  for (int i = 0; i < 7; ++i) alerts += "key enter\n";
  if (!load_text(argv[1], lines, alerts)) return 1;

  const double find_case = absent_find_ms(absent, true);
  const double find_nocase = absent_find_ms(absent, false);
  if (find_case < 0 || find_nocase < 0) {
    std::fprintf(stderr, "search_timing: \"%s\" is in the text\n", absent.c_str());
    return 1;
  }

  // The same successful steps as Replace All takes, without the replacing.
  double steps = 1e30;
  for (int run = 0; run < 3; ++run) {
    cursor_to_start();
    vellux::find_text = word;
    vellux::case_sensitive = true;
    const auto start = Clock::now();
    {
      vellux::DrawnWhenShown drawing;
      for (long i = 0; i < occurrences; ++i) vellux::find_next();
    }
    steps = std::min(steps, ms_since(start));
    if (!vellux::match_found) {
      std::fprintf(stderr, "search_timing: fewer than %ld occurrences of \"%s\"\n", occurrences, word.c_str());
      return 1;
    }
  }
  cursor_to_start();
  const int drawn_steps = 1000;
  auto start = Clock::now();
  for (int i = 0; i < drawn_steps; ++i) vellux::find_next();
  const double drawn_step_us = ms_since(start) * 1000.0 / drawn_steps;

  // Replace All as the Replace command makes it once its questions are
  // answered (the not-found alert at the end answered), on a text freshly
  // loaded each time, the best of three: the first touch of the memory the
  // replaced lines take costs what the machine makes it cost.
  double replace_all = 1e30;
  for (int run = 0; run < 3; ++run) {
    if (run > 0 && !load_text(argv[1], lines, "key enter\n")) return 1;
    cursor_to_start();
    vellux::find_text = word;
    vellux::replace_text = word + "s";
    vellux::case_sensitive = true;
    vellux::match_count = 0;
    start = Clock::now();
    vellux::replace_all();
    replace_all = std::min(replace_all, ms_since(start));
    long replaced = 0;
    for (int32_t n = 1; n <= vellux::lines_used; ++n)
      if (vellux::text_lines.view(n).find(vellux::replace_text) != std::string_view::npos) ++replaced;
    if (replaced != occurrences || vellux::match_count != 0) {
      std::fprintf(stderr, "search_timing: %ld lines replaced, not %ld\n", replaced, occurrences);
      return 1;
    }
  }

  std::printf("lines %d\n", vellux::lines_used);
  std::printf("memmem_ms %.3f\n", memmem_pass);
  std::printf("find_case_ms %.3f\n", find_case);
  std::printf("find_nocase_ms %.3f\n", find_nocase);
  std::printf("find_steps_ms %.3f\n", steps);
  std::printf("drawn_step_us %.3f\n", drawn_step_us);
  std::printf("replace_all_ms %.3f\n", replace_all);
  return 0;
}
