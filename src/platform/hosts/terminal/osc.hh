// The operating-system commands the terminal host sends: the window title and
// the clipboard. Pure functions over bytes.
#pragma once

#include <string>

namespace vellux::platform {

// OSC 2: the title, with every control character left out, so that no byte of
// a file name can end the command early and reach the terminal.
std::string title_sequence(const std::string& utf8);
// OSC 52: text for the clipboard ("c"), in base64.
std::string clipboard_sequence(const std::string& utf8);
std::string base64(const std::string& bytes);

}  // namespace vellux::platform
