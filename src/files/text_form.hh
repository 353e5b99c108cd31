// The form of the text (text/form.hh) taken from the file it was read from
// (or from the VELLUX_FORMAT setting for a text from no file), the form of a
// file appended to, and the text's lines turned into the bytes of a form.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.hh"
#include "text/buffer.hh"
#include "text/form.hh"

namespace vellux {

// The form of a text that came from no file (VELLUX_FORMAT).
TextForm default_form();
std::string_view line_end(const TextForm& form);
// The form as words for the recovery file ("dos", "unix utf-8 bom
// no-final-end"), and back; an unknown word leaves the form as it is.
std::string form_words(const TextForm& form);
void form_from_words(std::string_view words, TextForm& form);
// The byte-order mark of UTF-8.
inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// What the start of a file says: the line ends of its first line end (when
// it has one) and whether it begins with a byte-order mark.
struct FileStart {
  bool ends_found = false, unix_ends = false, bom = false;
};
FileStart file_start(const std::string& path);
// The encoding of a file's bytes from `from` on.
platform::Utf8Scan scan_file(const std::string& path, long long from);

// The form of an existing file, for lines appended to it: its first line
// end and its bytes. A file without a line end takes `otherwise`'s ends.
TextForm form_of_file(const std::string& path, const TextForm& otherwise);

// Lines made into the bytes of a form: views of the text where the bytes
// are the same, encoded copies (kept until clear()) where they are not.
class FormWriter {
 public:
  explicit FormWriter(const TextForm& form) : form_(form), end_(line_end(form)) {}
  // Line i with its line end (without one when `ended` is false), given to
  // add() in one or two pieces.
  template <class Add>
  void line(int32_t i, bool ended, Add add);
  // Lines i..upto (at least line i; those before upto ended, upto when
  // upto_ended) as line() gives them, but where loaded lines lie one after
  // another in storage with their line ends between, as views of long
  // stretches of it, found from the records without a call for each line.
  // The number of lines given.
  template <class Add>
  int32_t lines(int32_t i, int32_t upto, bool upto_ended, Add add);
  // Forgets the encoded copies: call once the pieces have been written.
  void clear() { copies_.clear(); }

 private:
  std::string_view encoded(std::string_view line, bool ended);
  bool is_end(const char* at) const {
    return at[0] == end_[0] && (end_.size() == 1 || at[1] == end_[1]);
  }
  // The most lines and bytes one stretch of storage is taken in.
  static constexpr size_t run_lines = 16384;
  static constexpr size_t run_bytes = size_t{1} << 20;
  TextForm form_;
  std::string_view end_;
  std::deque<std::string> copies_;
  std::vector<uint32_t> starts_, ends_;
};

template <class Add>
void FormWriter::line(int32_t i, bool ended, Add add) {
  // A loaded line still followed by its line end goes out with it.
  std::string_view whole;
  if (ended && text_lines.view_followed_by(i, end_, whole) &&
      (!form_.utf8 || !platform::has_high_byte(whole.data(), whole.size()))) {
    add(whole);
    return;
  }
  const std::string_view text = text_lines.view(i);
  if (form_.utf8 && platform::has_high_byte(text.data(), text.size())) {
    add(encoded(text, ended));
    return;
  }
  add(text);
  if (ended) add(end_);
}

template <class Add>
int32_t FormWriter::lines(int32_t i, int32_t upto, bool upto_ended, Add add) {
  const int32_t run_last = upto_ended ? upto : upto - 1;  // the lines that are ended
  if (run_last <= i) {
    line(i, i < upto || upto_ended, add);
    return 1;
  }
  if (starts_.empty()) {
    starts_.resize(run_lines);
    ends_.resize(run_lines);
  }
  size_t count = 0;
  const std::string_view run = text_lines.run_from(i, run_last, run_bytes, starts_, ends_, count);
  if (count == 0) {
    line(i, true, add);
    return 1;
  }
  const int32_t taken = static_cast<int32_t>(count);
  if (run.empty()) {  // empty lines
    for (size_t k = 0; k < count; ++k) add(end_);
    return taken;
  }
  if (form_.utf8 && platform::has_high_byte(run.data(), run.size())) {
    for (int32_t k = 0; k < taken; ++k) line(i + k, true, add);
    return taken;
  }
  // Each line's text is where the run says; its line end is taken from
  // storage where the bytes after the text are that end, else added. What
  // goes out is the bytes checked: the run[from, at) open so far.
  const size_t e = end_.size();
  size_t from = 0, at = 0;
  for (size_t k = 0; k < count; ++k) {
    const size_t start = starts_[k] == ends_[k] ? at : starts_[k];  // an empty line goes where it is
    if (start != at) {
      if (at > from) add(run.substr(from, at - from));
      from = start;
    }
    at = start + (ends_[k] - starts_[k]);
    if (run.size() - at >= e && is_end(run.data() + at)) {
      at += e;
      continue;
    }
    if (at > from) add(run.substr(from, at - from));
    from = at;
    std::string_view whole;
    if (k + 1 == count && start != at && text_lines.view_followed_by(i + taken - 1, end_, whole)) {
      add(whole.substr(whole.size() - e));  // the last line's end, in storage after it
    } else {
      add(end_);
    }
  }
  if (at > from) add(run.substr(from, at - from));
  return taken;
}

}  // namespace vellux
