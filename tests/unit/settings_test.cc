// Cursor Speed, Kolor Flip, EOL Toggle and Klear.
#include <gtest/gtest.h>

#include "blocks/blocks.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "files/files.hh"
#include "platform/screen.hh"
#include "platform/ui/ui_colours.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/settings.hh"

namespace vellux {
namespace {

using test::pixel;
using test::row_text;
using test::text_at;

// Scripted answers and key presses drive the settings commands, and the tests then check the
// global variables, the event log and the drawn pixels. The script given to fresh_editor answers
// the questions a command asks, while press sends the key that starts the command. editor_screen
// must run before any test that compares pixels, because it fills the window and draws the menu
// bar and status line. All of this works on shared globals, so each test, and each pass of a loop,
// begins with a fresh editor.
constexpr int black = 0, blue = 1, red = 4, light_grey = 7, dark_grey = 8, white = 15;

// The background of a cell: the top pixel row is blank in every glyph.
int cell_background(int row, int col) { return pixel((col - 1) * 8, (row - 1) * 16); }

// The editor's screen as the event loop leaves it.
void editor_screen(const std::vector<std::string>& lines, int32_t line, int32_t row) {
  // The line and row are set after the text and before the repaint, so the window and status line
  // are drawn for that position.
  read_menu();
  install_menu();
  test::set_text(lines);
  cur_line = line;
  cur_row = row;
  repaint_in_scheme_colours();
  draw_status_line();
}

// The delay code is the choice less one, and the rate code rises by 8 per choice from 1: delay 4
// gives 3, rate 2 gives 9 and rate 4 gives 25. Enter takes the offered default, so the last case
// keeps delay 1.
TEST(CursorSpeed, EachButtonGivesItsDelayAndRateCodes) {
  const struct {
    const char* keys;
    int32_t delay, rate;
    int delay_code, rate_code;
  } cases[] = {
      {"key x\nkey x\n", 1, 1, 0, 1},   {"key f\nkey f\n", 2, 2, 1, 9},  {"key m\nkey m\n", 3, 3, 2, 17},
      {"key s\nkey s\n", 4, 4, 3, 25},  {"key s\nkey x\n", 4, 1, 3, 1},  {"key enter\nkey m\n", 1, 3, 0, 17},
  };
  for (const auto& c : cases) {
    test::fresh_editor(c.keys);
    // Emptying the log here lets the count of one typematic event below stand for alt+c alone.
    test::clear_log();
    test::press("alt+c");
    EXPECT_EQ(repeat_delay, c.delay) << c.keys;
    EXPECT_EQ(repeat_rate, c.rate) << c.keys;
    const auto set = test::events("typematic");
    ASSERT_EQ(set.size(), 1u) << c.keys;
    EXPECT_EQ(set[0]["delay"], c.delay_code) << c.keys;
    EXPECT_EQ(set[0]["rate"], c.rate_code) << c.keys;
  }
}

TEST(CursorSpeed, SlowAndSlowAreOfferedAgainAsTheDefaults) {
  test::fresh_editor("key s\nkey s\nkey enter\nkey enter\n");
  test::clear_log();
  test::press("alt+c");
  test::press("alt+c");
  const auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 4u);
  // The alerts come as delay, rate, delay, rate. The first pair offers the start values, the
  // second pair the two choices just made, which Enter accepts; so the choice is 4 in all four.
  const int defaults[] = {1, 1, 4, 4};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(alerts[i]["text"], i % 2 == 0 ? "VELLUX v4.0||Change CURSOR repeat delay ...    "
                                            : "VELLUX v4.0||Change CURSOR repeat rate ...     ");
    EXPECT_EQ(alerts[i]["icon"], 1);
    EXPECT_EQ(alerts[i]["buttons"], "_XFast|_Fast|_Medium|_Slow");
    EXPECT_EQ(alerts[i]["default"], defaults[i]);
    EXPECT_EQ(alerts[i]["choice"], 4);
  }
  // Four questions with three tones each make 12.
  EXPECT_EQ(test::events("tone").size(), 12u);  // the attention signal before each question
  for (const auto& set : test::events("typematic")) {
    EXPECT_EQ(set["delay"], 3);
    EXPECT_EQ(set["rate"], 25);
  }
}

TEST(KolorFlip, TwiceGivesBackTheFirstScheme) {
  test::fresh_editor();
  editor_screen({"one", "two", "three"}, 1, 3);
  block_marked = true;
  block_begin = block_end = 2;
  // The block was marked after editor_screen had painted, so the window needs a second drawing
  // before the reference pixels are taken.
  redraw_window();
  draw_status_line();
  const auto first = test::screen_pixels();

  test::press("ctrl+k");
  EXPECT_FALSE(colour_flip);
  EXPECT_EQ(pixel(320, 25), black);   // the strip under the menu bar
  EXPECT_EQ(pixel(636, 300), black);  // column 80
  EXPECT_EQ(row_text(5, white).substr(0, 5), "three");
  EXPECT_EQ(cell_background(5, 1), black);
  EXPECT_EQ(row_text(4, white).substr(0, 3), "two");  // the block, white on red
  EXPECT_EQ(cell_background(4, 1), red);
  EXPECT_EQ(platform::ui_colour_table[4].bg, dark_grey);
  EXPECT_EQ(pixel(5, 2), blue);  // the menu bar drawn again

  test::press("ctrl+k");
  EXPECT_TRUE(colour_flip);
  // Equal pixels show that nothing of the other scheme is left; the checks after it pin down which
  // colours the first scheme has.
  EXPECT_EQ(test::screen_pixels(), first);
  EXPECT_EQ(row_text(5, black).substr(0, 5), "three");
  EXPECT_EQ(row_text(4, red).substr(0, 3), "two");
  EXPECT_EQ(cell_background(4, 1), light_grey);
  EXPECT_EQ(platform::ui_colour_table[4].fg, white);
  EXPECT_EQ(platform::ui_colour_table[4].bg, black);
}

TEST(EolToggle, HiddenMarkerIsNowhereNotEvenOnTheCursorLine) {
  test::fresh_editor();
  editor_screen({"short", "line two", "x"}, 2, 4);
  // The marker takes the cell after the last character. "short" has 5 characters, so its marker is
  // at x = 5 * 8; "line two" has 8, so x = 8 * 8. The y value is the lowest pixel line of the row.
  const std::string marker(1, '\x7f');
  EXPECT_EQ(text_at(8 * 8, 4 * 16 - 1, 1, black), marker);
  test::press("ctrl+o");
  EXPECT_FALSE(eol_shown);
  EXPECT_EQ(text_at(5 * 8, 3 * 16 - 1, 1, black), " ");
  EXPECT_EQ(text_at(8 * 8, 4 * 16 - 1, 1, black), " ");
  EXPECT_EQ(text_at(1 * 8, 5 * 16 - 1, 1, black), " ");
  // Column 9 is just past the 8 characters of "line two", so the typed letter is appended and the
  // marker's cell moves to column 10.
  cur_col = 9;
  test::type("s");  // the cursor line is drawn again by typing
  EXPECT_EQ(test::text()[1], "line twos");
  toggle_cursor();  // the cursor stands on column 10: take it away to read the cell
  EXPECT_EQ(text_at(9 * 8, 4 * 16 - 1, 1, black), " ");
  // The same call removes and redraws the cursor, so calls must stay paired: it is put back before
  // the next key is pressed.
  toggle_cursor();
  test::press("ctrl+o");
  EXPECT_TRUE(eol_shown);
  toggle_cursor();
  EXPECT_EQ(text_at(5 * 8, 3 * 16 - 1, 1, black), marker);
  EXPECT_EQ(text_at(9 * 8, 4 * 16 - 1, 1, black), marker);
}

TEST(Klear, TextEmptiesA500LineTextAndKeepsPasteBufferAndName) {
  test::fresh_editor("key t\n");
  std::vector<std::string> lines;
  for (int i = 1; i <= 500; ++i) lines.push_back("line " + std::to_string(i));
  editor_screen(lines, 250, 15);
  cur_col = 4;
  block_marked = true;
  block_begin = 10;
  block_end = 20;
  // The paste buffer is filled by hand, all four parts together, as it has to outlive the
  // clearing.
  paste_lines.reset(1);
  paste_lines.set(1, "kept");
  paste_count = 1;
  paste_filled = true;
  file_name = "big.txt";
  test::press("alt+k");
  // An emptied text still holds one empty line, so lines_used goes to 1 and not 0, and the cursor
  // returns to row 3, the first text row.
  EXPECT_EQ(test::text(), std::vector<std::string>{""});
  EXPECT_EQ(lines_used, 1);
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(cur_row, 3);
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 0);
  EXPECT_TRUE(paste_filled);
  EXPECT_EQ(paste_lines.view(1), "kept");
  EXPECT_EQ(file_name, "big.txt");
  // The field is padded to seven characters, so no digit of 250 stays behind the 1.
  EXPECT_EQ(text_at(524, 18, 7, white), "1      ");  // the status line
  EXPECT_EQ(row_text(4, black), std::string(80, ' '));  // line 251 is gone from the screen
  const auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Clear all text or screen? ");
  EXPECT_EQ(alerts[0]["icon"], 2);
  EXPECT_EQ(alerts[0]["default"], 1);
  EXPECT_EQ(alerts[0]["buttons"], "_Text|_Screen|_Abort");
  EXPECT_EQ(test::events("tone").size(), 3u);
}

TEST(Klear, ScreenAndAbortRepaintAndKeepTheText) {
  for (const char* answer : {"key s\n", "key a\n"}) {
    test::fresh_editor(answer);
    editor_screen({"keep", "this"}, 2, 4);
    // This copy is the reference for both answers: each of them must bring back the full picture.
    const auto clean = test::screen_pixels();
    platform::set_foreground(blue);
    // The fill starts at y = 20, so the pixel lines above keep their content and all below must be
    // repainted.
    platform::fill_rect(0, 20, 639, 479);  // something painted over everything
    test::press("alt+k");
    EXPECT_EQ(test::screen_pixels(), clean) << answer;
    EXPECT_EQ(test::text(), (std::vector<std::string>{"keep", "this"})) << answer;
    EXPECT_EQ(cur_line, 2) << answer;
  }
}

}  // namespace
}  // namespace vellux
