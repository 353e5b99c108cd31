// The form the text is written in: its line ends, its encoding and its
// byte-order mark. Read and Write (files/) set and use it; the title shows it.
#pragma once

#include <string>

namespace vellux {

struct TextForm {
  bool unix_ends = false;  // lines end with LF (else CR LF)
  bool utf8 = false;       // code page 437 codes written as UTF-8
  bool bom = false;        // a byte-order mark in front
  bool final_end = true;   // the last line ends with a line end
};

// The form of the text in memory.
extern TextForm text_form;

// "Unix, UTF-8", "DOS, CP437", "Unix, UTF-8 with BOM": shown in the title.
std::string form_text(const TextForm& form);

}  // namespace vellux
