// A fresh editor in the test process (support/editor_session.hh: the headless
// host with a script of input for the dialogs, the log collected, the
// program's end turned into an exception), and helpers to set up text, press
// keys, read the log's events and read the screen back.
#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/editor_session.hh"

namespace vellux::test {

// The text: lines 1..n, lines_used = n (at least one line).
void set_text(const std::vector<std::string>& lines);
std::vector<std::string> text();

// Runs keys through the key handler as the event loop would ("a", "ctrl+f3",
// "0x1e61", separated by spaces); every character of `typed` as a key.
void press(const std::string& keys);
void type(const std::string& typed);

// The log lines of one event since fresh_editor, parsed.
std::vector<nlohmann::json> events(const std::string& name);

// An alert event as the editor logs it: the text after the title, the
// buttons, the icon and the default button, each checked.
struct Alert {
  std::string text, buttons;
  int icon, default_button;
};
void expect_alert(const nlohmann::json& got, const Alert& want);

// The screen.
int pixel(int x, int y);
// A copy of the 640 x 480 pixels, to compare screens.
std::vector<unsigned char> screen_pixels();
// The text drawn in colour `fg` at (x, y_bottom) in a font of `height`:
// each 8-pixel cell matched against the glyphs; '?' where none matches.
std::string text_at(int x, int y_bottom, int length, int fg, int height = 16);
// The characters of text row `row` (1..30), columns 1..80, read in colour fg.
std::string row_text(int row, int fg);

// Runs `check` in a child process with the rights of an ordinary user (when
// the tests run as root, as user "nobody"); its result is the child's exit
// code. Lets permission failures be tested whatever user runs the tests.
int as_ordinary_user(int (*check)());

}  // namespace vellux::test
