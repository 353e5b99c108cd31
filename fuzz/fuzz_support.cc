/*
 * Prints a failed check to stderr and aborts, and supplies the log search, key codes and files the
 * fuzz targets need. The editor's state is only read here; the scratch directory is made on the
 * first request and shared by later calls.
 */
#include "fuzz_support.hh"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "blocks/blocks.hh"
#include "text/buffer.hh"

namespace vellux::fuzz {

namespace {

[[noreturn]] void broken(const char* what, const std::string& rule) {
  std::fprintf(stderr, "invariant broken after %s: %s\n", what, rule.c_str());
  std::abort();
}

}  // namespace

bool log_has(std::string_view text) {
  for (const std::string& line : test::log_lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

void check_invariants(const char* what) {
  // Checked first because the loop and the cursor and block checks below take lines_used as their
  // bound.
  if (lines_used < 1 || lines_used > max_lines)
    broken(what, "lines_used " + std::to_string(lines_used) + " outside 1.." + std::to_string(max_lines));
  for (int32_t n = 1; n <= lines_used; ++n)
    if (text_lines.length(n) > 79)
      broken(what, "line " + std::to_string(n) + " has " + std::to_string(text_lines.length(n)) + " characters");
  if (cur_line < 1 || cur_line > lines_used)
    broken(what, "cur_line " + std::to_string(cur_line) + " outside 1.." + std::to_string(lines_used));
  if (cur_col < 1 || cur_col > 80) broken(what, "cur_col " + std::to_string(cur_col) + " outside 1..80");
  if (block_marked) {
    // An end of 0 is not set yet, so begin 5 with end 0 passes; both at 0 do not.
    for (int32_t end : {block_begin, block_end})
      if (end < 0 || end > lines_used)
        broken(what, "a block end at line " + std::to_string(end) + " of " + std::to_string(lines_used));
    if (block_begin == 0 && block_end == 0) broken(what, "a marked block without an end");
  }
}

std::string hex_code(int code) {
  char buffer[16];
  // The mask keeps the low 16 bits: -1 gives 0xffff, 0x41 gives 0x0041.
  std::snprintf(buffer, sizeof buffer, "0x%04x", code & 0xFFFF);
  return buffer;
}

const std::string& scratch_directory() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vellux-fuzz.XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    // Kept apart from the string, which is gone by the time atexit runs.
    static char made[4096];
    std::snprintf(made, sizeof made, "%s", pattern.c_str());
    // rmdir removes only an empty directory, so a target that writes another file name needs it in
    // this list.
    std::atexit([] {
      for (const char* name : {"/input.txt", "/input.txt.save", "/vellux.save"})
        unlink((std::string(made) + name).c_str());
      rmdir(made);
    });
    return pattern + "/";
  }();
  return dir;
}

bool write_whole_file(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; it also reports
  // buffered bytes that could not be written.
  return std::fclose(f) == 0 && ok;
}

}  // namespace vellux::fuzz
