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

// A print job's PDF, said where the VGA picture stays as it is: before the
// title for a few seconds ("Printed to PATH - VELLUX v4.0"), and by a
// desktop notification where the session has a notification service.
void announce_printed(const std::string& pdf_path);
// Puts the title back once the announcement's seconds are over; called at
// every read of the keyboard and the mouse.
void expire_announcement();

// Forgets the title last sent (a fresh start sends it again).
void reset_desktop();

}  // namespace vellux::platform
