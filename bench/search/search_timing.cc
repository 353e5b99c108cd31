// Find and Replace All over a large text, in a process of its own (run by
// search_find_replace.sh, which prints grep beside these figures): the text
// file is read into the line array as the editor's load stores it, then
//   find_case_ms        a Find for a string the text does not hold, with case
//   find_nocase_ms      the same without case
//   replace_all_ms      Replace All of WORD by WORD + "s", the whole command
//   find_steps_ms       as many successful Find steps without replacing
//   drawn_step_us       one Find step that draws its redraw (no frames skipped)
// each printed as "name value". Exits with 1 when the text is not as expected.
//   search_timing FILE ABSENT WORD OCCURRENCES
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_support.hh"
#include "platform/host.hh"
#include "platform/hosts/headless/host.hh"
#include "search/search.hh"
#include "text/buffer.hh"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: search_timing FILE ABSENT WORD OCCURRENCES\n");
    return 2;
  }
  const std::string absent = argv[2], word = argv[3];
  const long occurrences = std::stol(argv[4]);

  // Answers for the dialogs: the not-found alerts and the Replace command.
  std::string script;
  for (int i = 0; i < 6; ++i) script += "key enter\n";
  script += "key y\nkey esc\ntype " + word + "\nkey enter\ntype " + word + "s\nkey enter\nkey enter\nkey enter\n";
  std::string error;
  vellux::platform::set_host(vellux::platform::make_script_host(script, "search_timing", error));

  std::ifstream in(argv[1], std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int32_t lines = static_cast<int32_t>(std::count(file.begin(), file.end(), '\n'));
  vellux::bench::fresh_editor(lines + 10);
  vellux::lines_used = 0;
  for (size_t at = 0; at < file.size();) {
    size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    vellux::text_lines.append(++vellux::lines_used, std::string_view(file).substr(at, end - at));
    at = end + 2;
  }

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

  cursor_to_start();
  vellux::match_count = 0;
  start = Clock::now();
  vellux::replace_command();
  const double replace_all = ms_since(start);
  long replaced = 0;
  const std::string longer = word + "s";
  for (int32_t n = 1; n <= vellux::lines_used; ++n)
    if (vellux::text_lines.view(n).find(longer) != std::string_view::npos) ++replaced;
  if (replaced != occurrences || vellux::match_count != 0) {
    std::fprintf(stderr, "search_timing: %ld lines replaced, not %ld\n", replaced, occurrences);
    return 1;
  }

  std::printf("lines %d\n", vellux::lines_used);
  std::printf("find_case_ms %.1f\n", find_case);
  std::printf("find_nocase_ms %.1f\n", find_nocase);
  std::printf("find_steps_ms %.1f\n", steps);
  std::printf("drawn_step_us %.1f\n", drawn_step_us);
  std::printf("replace_all_ms %.1f\n", replace_all);
  return 0;
}
