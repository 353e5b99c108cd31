// The form of the text (text/form.hh) taken from the file it was read from
// (or from the VELLUX_FORMAT setting for a text from no file), the form of a
// file appended to, and the text's lines turned into the bytes of a form.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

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
  // Forgets the encoded copies: call once the pieces have been written.
  void clear() { copies_.clear(); }

 private:
  std::string_view encoded(std::string_view line, bool ended);
  TextForm form_;
  std::string_view end_;
  std::deque<std::string> copies_;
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

}  // namespace vellux
