// Any bytes as a file, loaded into an empty text (Clear) or merged into a
// text of two lines at its second (Merge), with All characters or Prints
// only (the first byte chooses). Afterwards the text keeps its rules, and
// every byte of a file that loaded completely is in the text: the first line
// end says whether CR LF pairs or LFs end lines, UTF-8 that code page 437
// holds is decoded (its byte-order mark left out), Prints turns a TAB into
// eight spaces and other control bytes into one, and a long line breaks at a
// space that it drops.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/startup.hh"
#include "files/files.hh"
#include "files/text_form.hh"
#include "fuzz_support.hh"
#include "platform/files.hh"
#include "platform/text_codec.hh"
#include "text/buffer.hh"

namespace vellux::fuzz {
namespace {

std::string without_spaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// The file's characters in their order as the text must hold them, spaces
// left out (a break may drop one).
std::string expected_characters(std::string_view bytes, bool printables) {
  const size_t first_lf = bytes.find('\n');
  const std::string_view end = first_lf != std::string_view::npos && (first_lf == 0 || bytes[first_lf - 1] != '\r')
                                   ? std::string_view("\n")
                                   : std::string_view("\r\n");
  const bool marked = bytes.substr(0, utf8_bom.size()) == utf8_bom;
  const std::string_view text = marked ? bytes.substr(utf8_bom.size()) : bytes;
  platform::Utf8Scan scan;
  scan.add(text.data(), text.size());
  scan.finish();
  std::string file(bytes);
  if (scan.valid() && !scan.beyond_cp437() && (scan.multi_byte() || marked)) {
    file = text;
    file.resize(platform::decode_utf8_cp437(file.data(), file.size()));
  }
  std::string out;
  size_t at = 0;
  while (at < file.size()) {
    size_t pair = file.find(end, at);
    std::string_view line =
        std::string_view(file).substr(at, pair == std::string::npos ? std::string_view::npos : pair - at);
    out += without_spaces(printables ? filter_printables(line) : std::string(line));
    at = pair == std::string::npos ? file.size() : pair + end.size();
  }
  return out;
}

}  // namespace
}  // namespace vellux::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vellux;
  if (size < 1) return 0;
  const bool printables = data[0] & 1;
  const bool merge = data[0] & 2;
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string dir = fuzz::scratch_directory();
  if (!fuzz::write_whole_file(dir + "input.txt", file)) return 0;

  // The answers: All or Prints, then OK for whatever alert follows.
  std::string script = printables ? "key p\n" : "key a\n";
  for (int i = 0; i < 4; ++i) script += "key enter\n";
  fuzz::fresh_editor(script);
  if (merge) {
    text_lines.set(1, "first");
    text_lines.set(2, "last");
    lines_used = 2;
    cur_line = 2;
  }
  file_dir = dir;
  file_name = "input.txt";
  cmdline_length = static_cast<int32_t>(file_name.size());  // straight to the file, no selector
  clear_on_read = !merge;
  try {
    read_or_merge();
  } catch (const fuzz::ProgramExit&) {
    return 0;  // the script ran out in a question it did not expect
  }
  fuzz::check_invariants(merge ? "a merge" : "a load");

  std::string got;
  int32_t from = 1, to = lines_used;
  if (merge) {
    if (text_lines.view(1) != "first" || text_lines.view(lines_used) != "last") {
      std::fprintf(stderr, "the merge moved the lines around it\n");
      std::abort();
    }
    from = 2;
    to = lines_used - 1;
  }
  for (int32_t n = from; n <= to; ++n) got += fuzz::without_spaces(text_lines.view(n));
  const std::string want = fuzz::expected_characters(file, printables);
  const bool stopped = fuzz::log_has("can not load") || fuzz::log_has("too large");
  if (stopped ? want.compare(0, got.size(), got) != 0 : got != want) {
    std::fprintf(stderr, "the text holds other characters than the file (%zu of %zu)\n", got.size(), want.size());
    std::abort();
  }
  return 0;
}
