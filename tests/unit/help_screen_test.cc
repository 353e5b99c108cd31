// The help card of the commands without a menu entry: its texts, fonts,
// colours and places, and the screen it leaves.
#include <gtest/gtest.h>

#include "core/menu.hh"
#include "platform/input.hh"
#include "platform/screen.hh"
#include "platform/ui/ui_colours.hh"
#include "screen/dialogs.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/settings.hh"
#include "tools/tools.hh"

namespace vellux {
namespace {

using test::pixel;
using test::text_at;

// Colour numbers as pixel and text_at compare them. The names cover just the colours that these
// tests look for.
constexpr int black = 0, red = 4, dark_grey = 8, light_blue = 9, yellow = 14, white = 15;

// The card is gone by the time show_help_screen returns, so the script takes a picture while the
// card waits for input and then closes it with the space key. show_capture brings that picture
// back for the checks of text and pixels that follow.
TEST(HelpScreen, CardTextsFontsColoursAndPlaces) {
  test::fresh_editor(std::string(test::capture_step) + "key space\n");
  test::start_capturing();
  show_help_screen();
  ASSERT_EQ(test::captures().size(), 1u);
  test::show_capture(0);
  // The title is read with the bold reader, the other texts with the plain one.
  EXPECT_EQ(test::bold_text_at(204, 44, 29, red), "VELLUX v4.0 - Hidden Commands");
  // Places are in pixels and a character is 8 wide, so a description at x = 88 begins nine columns
  // after a key name at x = 16. Lines of text are 16 apart within a group. Two-column lines put
  // their second key name at 260 and its description at 336.
  const struct {
    int x, y, colour;
    std::string text;
  } texts[] = {
      {16, 60, yellow, "Keyboard"},
      {16, 304, yellow, "Line Marks"},
      {16, 356, yellow, "Printer"},
      {16, 408, yellow, "Mouse"},
      {224, 474, white, "Press any button or key!"},
      {16, 76, white, "<\x18\x19\x1a\x1b>"},
      {88, 76, black, "move cursor around screen"},
      {16, 92, white, "<\x1b  \x1a>"},
      {88, 92, black, "move cursor to start/end of line"},
      {16, 108, white, "<Enter/RTN>"},
      {112, 108, black, "cursor to next line; line is NOT split"},
      {16, 124, white, "<Esc>"},
      {88, 124, black, "exits from program"},
      {16, 140, white, "<Home>"},
      {88, 140, black, "to text start"},
      {260, 140, white, "<^Home>"},
      {336, 140, black, "to screen top"},
      {16, 156, white, "<End>"},
      {88, 156, black, "to text end"},
      {260, 156, white, "<^End>"},
      {336, 156, black, "to screen bottom"},
      {16, 172, white, "<PgUp>"},
      {88, 172, black, "previous screen"},
      {260, 172, white, "<^PgUp>"},
      {336, 172, black, "previous space (moves 1 word left)"},
      {16, 188, white, "<PgDn>"},
      {88, 188, black, "next screen"},
      {260, 188, white, "<^PgDn>"},
      {336, 188, black, "next space (moves 1 word right)"},
      {16, 204, white, "<Del>"},
      {88, 204, black, "deletes CHR$ under cursor (joins lines if at line end)"},
      {16, 220, white, "<BkSp>"},
      {88, 220, black, "backs cursor 1 space & deletes CHR$ (joins lines if at start)"},
      {16, 236, white, "<^BkSp>"},
      {88, 236, black, "splits line at cursor"},
      {16, 252, white, "<Ins>"},
      {88, 252, black, "toggles insert/overwrite mode"},
      {16, 268, white, "<Tab>"},
      {88, 268, black, "(insert) adds spaces to next tab (8) if can"},
      {16, 284, white, "<Tab>"},
      {88, 284, black, "(overwrite) moves cursor to next tab (8)"},
      {16, 320, black, " - set by pressing <Cntl>+function key (F1-F10 only)"},
      {16, 336, black, " - goto by pressing <Alt>+function key"},
      {88, 356, white, "(* these MUST occur before & after)"},
      {16, 372, white, "<~E>"},
      {88, 372, black, "emphasis [\xf0] (*)"},
      {260, 372, white, "<~U>"},
      {336, 372, black, "underline [\xe6] (*)"},
      {16, 388, white, "<~I>"},
      {88, 388, black, "italics [\xf7] (*)"},
      {260, 388, white, "<~F>"},
      {336, 388, black, "forced formfeed [\x0c]"},
      {88, 408, white, "(see DOCs for better explanation)"},
      {16, 424, black, "right positions cursor; left marks line for block work"},
      {16, 440, black, "top line - right clears marked; left turns on clock"},
      {16, 456, black, "with Shift, Cntl or Alt, either SCROLLs on top/bottom 2 lines"},
  };
  // Each comparison reads as many characters as the expected text has, so it says nothing about
  // what follows the text. The gap is therefore read separately for one line: "<Esc>" starts at 16
  // and ends before 56, and the three cells from 64 up to 88 have to be blank.
  for (const auto& t : texts)
    EXPECT_EQ(text_at(t.x, t.y, static_cast<int>(t.text.size()), t.colour, 14), t.text) << t.x << "," << t.y;
  // The key names end where the descriptions begin: nothing else in between.
  EXPECT_EQ(text_at(64, 124, 3, black, 14), "   ");
  // The separator is a white line with two black lines under it. The pixels at x = 9 and x = 631
  // show that both ends, 10 and 630, belong to the line, and y = 461 is card colour again.
  EXPECT_EQ(pixel(10, 458), white);  // the separator (10, 458)-(630, 458)
  EXPECT_EQ(pixel(630, 458), white);
  EXPECT_EQ(pixel(9, 458), light_blue);
  EXPECT_EQ(pixel(631, 458), light_blue);
  EXPECT_EQ(pixel(320, 459), black);
  EXPECT_EQ(pixel(320, 460), black);
  EXPECT_EQ(pixel(320, 461), light_blue);
  // Column 639 is the last of the 640, so the card's colour there shows that it reaches the right
  // edge, from the top line to the bottom one.
  for (int y : {0, 10, 25, 300, 479}) EXPECT_EQ(pixel(639, y), light_blue) << y;  // the whole screen
  // The card changes the font and uses bold for its title. Both have to be back to normal on
  // return, or what the editor draws next would come out in the card's style.
  EXPECT_EQ(platform::font_height(), 16);
  EXPECT_FALSE(platform::bold());
}

// The editor's screen as the event loop leaves it in either colour scheme.
void editor_screen(bool flipped) {
  // The menu is read before it is installed, and the flip flag, text and cursor are set before the
  // repaint, because the repaint draws from them. The status line comes last, on top of the
  // repainted screen.
  read_menu();
  install_menu();
  colour_flip = flipped;
  test::set_text({"one", "two", "three"});
  cur_line = 2;
  cur_col = 2;
  cur_row = 4;
  repaint_in_scheme_colours();
  draw_status_line();
}

// Both schemes are tried because the card uses colours of its own and has to give back those of
// the scheme in force. The picture taken before the card opens is compared with the whole screen
// afterwards, and the pixel checks at the end name the places that matter most.
TEST(HelpScreen, KeyClosesItAndTheScreenComesBackInTheScheme) {
  for (bool flipped : {true, false}) {
    test::fresh_editor("key del\n");
    editor_screen(flipped);
    const auto before = test::screen_pixels();
    test::press("ctrl+h");
    EXPECT_EQ(test::screen_pixels(), before) << flipped;
    EXPECT_EQ(test::text(), (std::vector<std::string>{"one", "two", "three"})) << flipped;  // Del did nothing
    EXPECT_EQ(test::events("tone").size(), 3u) << flipped;
    // The script held one key. If the card had left it unread, this read would return Del and the
    // editor would go on to delete a character of the text; instead the script is at its end.
    EXPECT_THROW(platform::read_key_nowait(), test::ProgramExit) << flipped;  // the key was used up
    // Flipped means black text on dark grey, and not flipped means white text on black. Colour
    // table entry 4 has the opposite background in each case.
    const int window = flipped ? dark_grey : black;
    EXPECT_EQ(pixel(320, 25), window) << flipped;  // the strip under the menu bar
    EXPECT_EQ(pixel(636, 300), window) << flipped;  // column 80
    EXPECT_EQ(platform::ui_colour_table[4].bg, flipped ? black : dark_grey) << flipped;
    EXPECT_EQ(test::row_text(3, flipped ? black : white).substr(0, 3), "one") << flipped;
  }
}

TEST(HelpScreen, AClickClosesItOnlyOnRelease) {
  test::fresh_editor("mouse 300 300 1\n" + std::string(test::capture_step) + "mouse 300 300 0\n");
  editor_screen(true);
  const auto before = test::screen_pixels();
  test::start_capturing();
  on_menu_item(49);
  ASSERT_EQ(test::captures().size(), 1u);
  // A capture holds one value per pixel, row after row of 640, so this is the pixel at x = 600, y
  // = 300.
  EXPECT_EQ(test::captures()[0][300 * 640 + 600], light_blue);  // still the card while held
  EXPECT_EQ(test::screen_pixels(), before);
  EXPECT_EQ(platform::mouse_state().buttons, 0);
  EXPECT_EQ(cur_line, 2);
  EXPECT_EQ(cur_col, 2);
}

}  // namespace
}  // namespace vellux
