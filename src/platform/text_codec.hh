// The bytes of the desktop's text files and the editor's code page 437:
// what a file's bytes are (UTF-8 that code page 437 can hold, UTF-8 beyond
// it, or anything else), UTF-8 decoded into code page 437 codes in place,
// and the codes encoded back. Written for whole files: ASCII goes eight
// bytes at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellux::platform {

// What the bytes seen so far are. Bytes may be given in pieces: a character
// may be cut between two of them.
class Utf8Scan {
 public:
  void add(const char* bytes, size_t n);
  // Call after the last piece: a character cut at the end is no UTF-8.
  void finish();
  bool valid() const { return valid_; }
  bool multi_byte() const { return multi_byte_; }    // a character of two bytes or more
  bool beyond_cp437() const { return beyond_; }      // one of them not in code page 437
  // Valid, with a multi-byte character, all of them in code page 437.
  bool cp437_text() const { return valid_ && multi_byte_ && !beyond_; }

 private:
  bool valid_ = true, multi_byte_ = false, beyond_ = false;
  unsigned char cut_[4] = {};  // the start of a character cut at the end of a piece
  size_t cut_size_ = 0;
};

// True when the bytes hold a byte of 128 or more.
bool has_high_byte(const char* bytes, size_t n);

// Decodes valid UTF-8 whose characters are all in code page 437 (see
// Utf8Scan::cp437_text) into their codes, in place; the new length. A
// character cut at the end is left as its bytes.
size_t decode_utf8_cp437(char* bytes, size_t n);
// The same into `into`, which has room for n bytes.
size_t decode_utf8_cp437(const char* bytes, size_t n, char* into);
// Appends the UTF-8 form of code page 437 text: 128..255 as the characters
// they are, the rest as they stand.
void encode_cp437_utf8(std::string_view text, std::string& out);

// The VELLUX_FORMAT setting: true for "unix", false for "dos" or unset (an
// other value is said once on standard error).
bool unix_format_setting();

}  // namespace vellux::platform
