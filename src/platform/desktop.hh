// What the editor shares with the desktop around it: the window's title and
// the clipboard. Hosts that have neither ignore both.
#pragma once

#include <string>
#include <vector>

namespace vellux::platform {

// The title in code page 437; sent to the host only when it changes.
void set_title(const std::string& title);
// Whether the host has a desktop clipboard to give copied text to.
bool has_clipboard();
// Copied text (code page 437, lines ended by LF, the desktop's line end) put
// on the desktop's clipboard.
void set_clipboard_text(const std::string& text);

// Desktop text (UTF-8, any line ends) as the key codes that type it: a line end
// is Enter, a tab is Tab, a character of code page 437 its key; the rest is
// left out and counted in `skipped`.
std::vector<int> keys_for_pasted_text(const std::string& utf8, int& skipped);

// Forgets the title last sent (a fresh start sends it again).
void reset_desktop();

}  // namespace vellux::platform
