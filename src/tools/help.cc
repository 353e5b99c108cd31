#include <iterator>
#include <string>

#include "platform/screen.hh"
#include "screen/dialogs.hh"
#include "screen/window.hh"
#include "text/program.hh"
#include "tools/settings.hh"
#include "tools/tools.hh"

namespace vellux {

namespace {

// A key and its description are separate entries in two tables, paired only by an equal y:
// "<Home>" at 16, 140 belongs to "to text start" at 88, 140. Move both together.
struct CardText {
  int x, y;
  // Glyphs in these strings are hex escapes, which take in any hex digits that follow; here each
  // is followed by a backslash, a blank, > or ].
  const char* text;
};

// Key names, drawn in white ("^" is Ctrl, "~" is Alt).
constexpr CardText card_keys[] = {
    {16, 76, "<\x18\x19\x1a\x1b>"},
    {16, 92, "<\x1b  \x1a>"},
    {16, 108, "<Enter/RTN>"},
    {16, 124, "<Esc>"},
    {16, 140, "<Home>"}, {260, 140, "<^Home>"},
    {16, 156, "<End>"}, {260, 156, "<^End>"},
    {16, 172, "<PgUp>"}, {260, 172, "<^PgUp>"},
    {16, 188, "<PgDn>"}, {260, 188, "<^PgDn>"},
    {16, 204, "<Del>"},
    {16, 220, "<BkSp>"},
    {16, 236, "<^BkSp>"},
    {16, 252, "<Ins>"},
    {16, 268, "<Tab>"},
    {16, 284, "<Tab>"},
    {88, 356, "(* these MUST occur before & after)"},
    {16, 372, "<~E>"}, {260, 372, "<~U>"},
    {16, 388, "<~I>"}, {260, 388, "<~F>"},
    {88, 408, "(see DOCs for better explanation)"},
};

// Descriptions, drawn in black; the markers are their code page 437 glyphs.
constexpr CardText card_descriptions[] = {
    {88, 76, "move cursor around screen"},
    {88, 92, "move cursor to start/end of line"},
    {112, 108, "cursor to next line; line is NOT split"},
    {88, 124, "exits from program"},
    {88, 140, "to text start"}, {336, 140, "to screen top"},
    {88, 156, "to text end"}, {336, 156, "to screen bottom"},
    {88, 172, "previous screen"}, {336, 172, "previous space (moves 1 word left)"},
    {88, 188, "next screen"}, {336, 188, "next space (moves 1 word right)"},
    {88, 204, "deletes CHR$ under cursor (joins lines if at line end)"},
    {88, 220, "backs cursor 1 space & deletes CHR$ (joins lines if at start)"},
    {88, 236, "splits line at cursor"},
    {88, 252, "toggles insert/overwrite mode"},
    {88, 268, "(insert) adds spaces to next tab (8) if can"},
    {88, 284, "(overwrite) moves cursor to next tab (8)"},
    {16, 320, " - set by pressing <Cntl>+function key (F1-F10 only)"},
    {16, 336, " - goto by pressing <Alt>+function key"},
    {88, 372, "emphasis [\xf0] (*)"}, {336, 372, "underline [\xe6] (*)"},
    {88, 388, "italics [\xf7] (*)"}, {336, 388, "forced formfeed [\x0c]"},
    {16, 424, "right positions cursor; left marks line for block work"},
    {16, 440, "top line - right clears marked; left turns on clock"},
    {16, 456, "with Shift, Cntl or Alt, either SCROLLs on top/bottom 2 lines"},
};

// "Printer" and "Mouse" share their y, 356 and 408, with notes that start at x 88 in card_keys, so
// a longer heading could run into them.
constexpr CardText card_sections[] = {
    {16, 60, "Keyboard"}, {16, 304, "Line Marks"}, {16, 356, "Printer"}, {16, 408, "Mouse"},
};

// Draws in the colours and font already set. The pointer carries no length, so count has to be
// taken from the array by the caller.
void draw_card_texts(const CardText* texts, size_t count) {
  for (size_t i = 0; i < count; ++i) platform::draw_text(texts[i].x, texts[i].y, texts[i].text);
}

}  // namespace

// A whole-screen card of the commands that have no menu entry; any key or
// button (once released) goes back to the text.
void show_help_screen() {
  set_window_colours(colour_light_blue, colour_black);
  platform::set_bold(true);
  platform::set_colours(colour_red, colour_light_blue);
  platform::set_font_height(16);
  text_centred(title_text + " - Hidden Commands", 44);
  // The entries below stand at least 16 apart in y, which leaves room for height 14.
  platform::set_font_height(14);
  platform::set_bold(false);
  platform::set_foreground(colour_yellow);
  draw_card_texts(card_sections, std::size(card_sections));
  draw_separator(10, platform::screen_height - 22, platform::screen_width - 10, platform::screen_height - 22);
  // White serves the prompt and the key names alike, so both are drawn before the change to black.
  platform::set_colours(colour_white, colour_light_blue);
  text_centred("Press any button or key!", platform::screen_height - 6);
  draw_card_texts(card_keys, std::size(card_keys));
  platform::set_foreground(colour_black);
  draw_card_texts(card_descriptions, std::size(card_descriptions));
  // The card saved no background: the wait puts nothing back.
  panel_backdrop.clear();
  wait_and_close_panel(8, 24);
  platform::set_font_height(16);
  // Replaces the card's window colours, set at the start, with those that colour_flip selects.
  repaint_in_scheme_colours();
}

}  // namespace vellux
