// The editor's own dialogs: raised panels over a saved background, texts in
// the common columns, engraved separators, the one-line input panel and the
// check of typed numbers. Pixel positions are on the 640 x 480 screen; a
// text's y is the bottom pixel row of its cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellux {

extern std::string panel_backdrop;  // the screen under the open panel, empty when none is open

// Entry 4 of the colour table := white and `dark_edge`, entry 6 := black on
// `background`, and the screen cleared to `background`.
void set_window_colours(int32_t background, int32_t dark_edge);
// An engraved line: white, then black one and two pixels lower.
void draw_separator(int x1, int y1, int x2, int y2);
// Saves the screen from (x1 - 4, y1 - 4) to (x2 + 4, y2 + 4) into
// panel_backdrop and draws a two-pixel frame lit from the top left.
void draw_raised_frame(int x1, int y1, int x2, int y2);
// The frame, filled inside with `colour`.
void open_panel(int x1, int y1, int x2, int y2, int32_t colour);
// Texts in the current colours, font and effect.
void text_centred(std::string_view text, int y);  // from x = 320 - 4 x length
void label_right(std::string_view text, int y);   // from x = 340 - 8 x length
void value_left(std::string_view text, int y);    // from x = 348
// The attention signal, then a key or a mouse button (and its release); the
// backdrop goes back with its corner at (x1 - 4, y1 - 4).
void wait_and_close_panel(int x1, int y1);

// The one-line input panel: a prompt and a field of at most `limit`
// characters that starts with `initial`; returns the text accepted by Enter.
std::string input_line(std::string_view prompt, std::string_view initial, int32_t limit);
// The same panel at a place of its own: red from (x1, 20) to (x2, 54), the
// prompt on text row 3 from `column`.
std::string input_line_at(std::string_view prompt, std::string_view initial, int32_t limit, int x1, int x2,
                          int column);

// The field editor of input_line, one key at a time. The cursor counts from 0
// and may stand one past the last character.
struct InputField {
  std::string text;
  int cursor = 0;
};
enum class FieldKey { edited, accepted, refused };  // refused: the bell sounds
// `insert_lock` is the keyboard's Insert lock: while it is on, characters
// replace the one under the cursor.
FieldKey edit_field(InputField& field, int key_code, int32_t limit, bool insert_lock);

// The whole number at the start of `text`, or 0: for an empty text, after the
// input-error alert for a text that does not begin with a number, and without
// a word for a number outside low..high.
int32_t check_number(std::string_view text, int32_t low, int32_t high);
// The value of the number at the start of `text` after leading spaces; false
// when there is none. Decimal with sign, fraction and exponent (E, e, D, d);
// hexadecimal after "$", "&H" or "&"; binary after "%" or "&X"; octal after
// "&O" or "&Q". What follows the number is ignored.
bool leading_number(std::string_view text, double& value);

}  // namespace vellux
