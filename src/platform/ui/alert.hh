// The alert box: an icon (1 exclamation, 2 question, 3 stop), lines of text
// separated by "|", and buttons separated by "|" whose letter after "_" is the
// button's key. Enter chooses the default button. Returns the chosen button,
// counted from 1. The screen under the box is put back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellux::platform {

int alert_box(int icon, std::string_view text, int default_button, std::string_view buttons);

// The parts of a button list as shown: "/w " layout hints removed, the hot
// key letter (the character after "_"), and the text without the "_".
struct AlertButton {
  std::string label;
  int hot_key;      // code page 437 character, 0 when none
  int hot_position; // index of the hot key within label, -1 when none
};
std::vector<AlertButton> parse_alert_buttons(std::string_view buttons);
std::vector<std::string> split_alert_lines(std::string_view text);

}  // namespace vellux::platform
