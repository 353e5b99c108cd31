/*
 * Finds the form of a file from its bytes, keeps a form as words, and makes the encoded line
 * copies that FormWriter gives out. form_of_file takes two passes: file_start stops at the first
 * line feed, scan_file goes on until the bytes prove invalid or end. Both use read_pieces, whose
 * callback stops the reading by returning false.
 */
#include "files/text_form.hh"


#include "platform/files.hh"

namespace vellux {

TextForm default_form() {
  TextForm form;
  if (platform::unix_format_setting()) {
    form.unix_ends = true;
    form.utf8 = true;
  }
  return form;
}

std::string_view line_end(const TextForm& form) { return form.unix_ends ? "\n" : "\r\n"; }

std::string form_words(const TextForm& form) {
  std::string words = form.unix_ends ? "unix" : "dos";
  if (form.utf8) words += " utf-8";
  if (form.bom) words += " bom";
  if (!form.final_end) words += " no-final-end";
  return words;
}

// The words are gathered in a fresh form, so a word left out means the default and not the old
// value. Two blanks in a row make an empty word, which counts as unknown.
void form_from_words(std::string_view words, TextForm& form) {
  TextForm read;
  while (!words.empty()) {
    const size_t blank = words.find(' ');
    const std::string_view word = words.substr(0, blank);
    words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
    if (word == "unix") {
      read.unix_ends = true;
    } else if (word == "dos") {
      read.unix_ends = false;
    } else if (word == "utf-8") {
      read.utf8 = true;
    } else if (word == "bom") {
      read.bom = true;
    } else if (word == "no-final-end") {
      read.final_end = false;
    } else {
      return;
    }
  }
  form = read;
}

namespace {

// Reads a file piece after piece from `from` on, each given to `take` until
// it returns false. False when the file could not be opened.
template <class Take>
bool read_pieces(const std::string& path, long long from, size_t piece_bytes, Take take) {
  platform::InputFile file;
  platform::FileError error;
  if (!platform::open_input(path, file, error)) return false;
  if (from > 0 && !platform::seek_input(file, from, error)) {
    platform::close_input(file);
    return false;
  }
  std::string piece(piece_bytes, '\0');
  for (;;) {
    size_t got = 0;
    if (!platform::read_input(file, piece.data(), piece.size(), got, error) || got == 0) break;
    if (!take(std::string_view(piece.data(), got))) break;
    if (got < piece.size()) break;
  }
  platform::close_input(file);
  return true;
}

}  // namespace

FileStart file_start(const std::string& path) {
  FileStart start;
  char last = 0;
  bool first = true;
  read_pieces(path, 0, size_t{1} << 12, [&](std::string_view bytes) {
    if (first) start.bom = bytes.substr(0, utf8_bom.size()) == utf8_bom;
    first = false;
    const size_t lf = bytes.find('\n');
    if (lf != std::string_view::npos) {
      start.ends_found = true;
      // A line feed that opens a piece has its CR, if any, at the end of the piece before; `last`
      // holds that byte, or 0 at the start of the file.
      start.unix_ends = (lf == 0 ? last : bytes[lf - 1]) != '\r';
      return false;
    }
    last = bytes.back();
    return true;
  });
  return start;
}

platform::Utf8Scan scan_file(const std::string& path, long long from) {
  platform::Utf8Scan scan;
  read_pieces(path, from, size_t{1} << 20, [&](std::string_view bytes) {
    scan.add(bytes.data(), bytes.size());
    return scan.valid();
  });
  scan.finish();
  return scan;
}

TextForm form_of_file(const std::string& path, const TextForm& otherwise) {
  const FileStart start = file_start(path);
  TextForm form;
  form.unix_ends = start.ends_found ? start.unix_ends : otherwise.unix_ends;
  const platform::Utf8Scan scan = scan_file(path, start.bom ? static_cast<long long>(utf8_bom.size()) : 0);
  // Plain ASCII without a mark is not taken as UTF-8. A mark found is not noted in form.bom, since
  // save_lines would then write another in the middle of the file.
  form.utf8 = scan.valid() && !scan.beyond_cp437() && (scan.multi_byte() || start.bom);
  return form;
}

std::string_view FormWriter::encoded(std::string_view line, bool ended) {
  // A deque does not move its strings as it grows, so views given out earlier stay good until
  // clear().
  std::string& copy = copies_.emplace_back();
  platform::encode_cp437_utf8(line, copy);
  if (ended) copy += end_;
  return copy;
}

}  // namespace vellux
