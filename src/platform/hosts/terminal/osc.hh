// The operating-system commands the terminal host sends: the window title and
// the clipboard. Pure functions over bytes.
#pragma once

#include <string>
#include <string_view>

namespace vellux::platform {

// OSC 2: the title, with every control character left out, so that no byte of
// a file name can end the command early and reach the terminal.
std::string title_sequence(const std::string& utf8);
// OSC 52: text for both selections, the CLIPBOARD ("c") and the PRIMARY
// ("p"), in base64: one command each, as some terminals take only the first
// letter of "cp".
std::string clipboard_sequence(const std::string& utf8);
// OSC 52: the question for a selection's text ('c' or 'p'), which a terminal
// that allows it answers in the same form.
std::string clipboard_query(char selection);
std::string base64(const std::string& bytes);
// Base64 back to bytes; what is not of the alphabet is skipped, and the
// padding need not be there.
std::string from_base64(std::string_view coded);

}  // namespace vellux::platform
