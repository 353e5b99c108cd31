// The editor's dialog building blocks: panels on the pixels, the one-line
// input panel and its field editor, and the check of typed numbers.
#include <gtest/gtest.h>

#include "core/startup.hh"
#include "platform/input_feed.hh"
#include "platform/keys.hh"
#include "platform/screen.hh"
#include "platform/ui/ui_colours.hh"
#include "screen/dialogs.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"

namespace vellux {
namespace {

using test::pixel;
using test::text_at;

// Palette indexes in the form that pixel() returns and set_foreground() takes, so expected and
// painted colours compare directly.
constexpr int black = 0, blue = 1, red = 4, dark_grey = 8, light_blue = 9, yellow = 14, white = 15;

// check_number reads as much of the front of the text as forms a number and drops the rest: "$1G"
// gives 1, "%1012" stops before the 2 and gives 5, "1e+" loses its incomplete exponent and gives
// 1. Fractions are cut towards zero, after the exponent is applied: "25e-1" is 2.5 and gives 2,
// "-2.9" gives -2.
TEST(CheckNumber, RangesAndTheNumberForms) {
  test::fresh_editor();
  struct Case {
    std::string text;
    // A result of 0 has two meanings: the number 0 inside the range ("-0.5" in -999 to 999) or a
    // refusal ("21" in 1 to 20). A caller whose range includes 0 cannot tell them apart from the
    // result. "4294967297" is 2^32 + 1 and would wrap to 1, which lies inside its range, so the
    // expected 0 proves that it was refused.
    int32_t low, high, result;
  } cases[] = {
      {"12abc", 1, 20, 12}, {"  7", 1, 20, 7}, {"2.9", 1, 20, 2}, {"-3", 1, 20, 0}, {"$1F", 1, 40, 31},
      {"", 1, 20, 0}, {"20", 1, 20, 20}, {"21", 1, 20, 0}, {"1", 1, 20, 1}, {"0", 1, 20, 0},
      // The forms, in a wide range.
      {"&H1F", -999, 999, 31}, {"&h1f", -999, 999, 31}, {"&1F", -999, 999, 31}, {"$ff", -999, 999, 255},
      {"%101", -999, 999, 5}, {"&X101", -999, 999, 5}, {"&x11", -999, 999, 3},
      {"&O17", -999, 999, 15}, {"&Q17", -999, 999, 15}, {"&o7", -999, 999, 7}, {"$1G", -999, 999, 1},
      {"%1012", -999, 999, 5}, {"&O78", -999, 999, 7},
      {"1E2", -999, 999, 100}, {"1e2", -999, 999, 100}, {"1D2", -999, 999, 100}, {"1d+2", -999, 999, 100},
      {"25e-1", -999, 999, 2}, {"1.5E1", -999, 999, 15}, {"1e", -999, 999, 1}, {"1e+", -999, 999, 1},
      {"2Dx", -999, 999, 2}, {"-2.9", -999, 999, -2}, {"+5", -999, 999, 5}, {"-0.5", -999, 999, 0},
      {".5", -999, 999, 0}, {"5.", -999, 999, 5}, {"7 apples", -999, 999, 7}, {"3.7.2", -999, 999, 3},
      {"  -12", -999, 999, -12}, {"007", -999, 999, 7}, {"1e-999", -999, 999, 0},
      // Far outside any range: refused, never wrapped round.
      {"1E999", -999, 999, 0}, {"-1E999", -999, 999, 0}, {"$FFFFFFFFFFFFFFFFFFFFFFFF", -999, 999, 0},
      {"99999999999", -999, 999, 0}, {"4294967297", 0, 2147483647, 0},
      {"$7FFFFFFF", 0, 2147483647, 2147483647}, {"-2147483648", -2147483647 - 1, 0, -2147483647 - 1},
      {"0." + std::string(400, '0') + "1", -999, 999, 0},
      {std::string(400, '9'), -999, 999, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(check_number(c.text, c.low, c.high), c.result) << c.text;
  // Checked once after the whole table: a number out of range and the empty text are both refused
  // silently. The alert is kept for text that is not empty and has no number at its start, as the
  // next test shows.
  EXPECT_TRUE(test::events("alert").empty());
}

TEST(CheckNumber, TextWithoutANumberGivesTheInputErrorAfterTheBell) {
  const char* not_numbers[] = {"abc", " ",  "-",  "+",   ".",   "$",   "$G", "%2",  "&",
                               "&H",  "&O8", "&X2", "- 5", "e5", "$ 1F", "\t5", "-$1F"};
  // An alert waits for a key, so the script holds one Enter for each text. All of them are queued
  // before the loop because the editor is set up once for the whole list.
  std::string script;
  for (size_t i = 0; i < std::size(not_numbers); ++i) script += "key enter\n";
  test::fresh_editor(script);
  for (const char* text : not_numbers) {
    // The log is emptied for each text so that the two lines counted below, the bell and then the
    // alert, belong to this call and not to an earlier one.
    test::clear_log();
    EXPECT_EQ(check_number(text, 1, 20), 0) << text;
    const auto& lines = test::log_lines();
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_NE(lines[0].find("\"bell\""), std::string::npos) << text;
    auto alerts = test::events("alert");
    ASSERT_EQ(alerts.size(), 1u) << text;
    EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Input error, not numeric!");
    EXPECT_EQ(alerts[0]["icon"], 3);
    EXPECT_EQ(alerts[0]["buttons"], "_Abort");
    EXPECT_EQ(alerts[0]["default"], 1);
  }
}

// A field written with its cursor as "|": "ab|c" is the text "abc" with the
// cursor on the "c".
InputField field_of(const std::string& marked) {
  // The mark must be present: without it find() gives npos, npos + 1 wraps to 0, and the text
  // would be doubled. For "ab|c" bar is 2, which is also the cursor, as the cursor counts the
  // characters before it from 0.
  const size_t bar = marked.find('|');
  return {marked.substr(0, bar) + marked.substr(bar + 1), static_cast<int>(bar)};
}
// The inverse of field_of, so a whole field compares as one string. A cursor beyond the end of the
// text makes substr throw, which ends the test as a failure instead of hiding a bad cursor.
std::string marked(const InputField& f) { return f.text.substr(0, f.cursor) + "|" + f.text.substr(f.cursor); }

TEST(FieldEditor, EveryKeyOfTheTable) {
  using namespace platform::keycode;
  // The low byte of a key code is its character: 0x78 is "x", and 0x0A is shared by Ctrl+Enter and
  // Ctrl+J, which is why both accept the field although their high bytes differ.
  const int x = 0x2D78, ctrl_enter = 0x1C0A, ctrl_j = 0x240A;
  struct Case {
    const char* before;
    int key;
    // The limit is a number of characters. At the limit an insertion is refused, but a replacement
    // under the lock goes through because the length stays the same: "ab|c" with limit 3 becomes
    // "abx|".
    int limit;
    bool lock;
    const char* after;
    // The result edited means that the field stays open, not that the text changed: ignored keys
    // and Backspace at the start return it too. Esc empties the field and also returns edited, so
    // it does not cancel the input.
    FieldKey result;
  } cases[] = {
      {"ab|c", x, 10, false, "abx|c", FieldKey::edited},
      {"abc|", x, 10, false, "abcx|", FieldKey::edited},
      {"ab|c", x, 10, true, "abx|", FieldKey::edited},      // the lock replaces
      {"abc|", x, 10, true, "abcx|", FieldKey::edited},     // and appends past the end
      {"ab|c", x, 3, false, "ab|c", FieldKey::refused},     // full: the bell
      {"ab|c", x, 3, true, "abx|", FieldKey::edited},       // full, but a replacement
      {"abc|", x, 3, true, "abc|", FieldKey::edited},       // full, past the end: nothing, no bell
      {"|", 0x3920, 10, false, " |", FieldKey::edited},
      {"a|", 0x0082, 10, false, "a\x82|", FieldKey::edited},
      {"a|", 0x00FF, 10, false, "a\xff|", FieldKey::edited},
      {"ab|c", backspace, 10, false, "a|c", FieldKey::edited},
      {"|abc", backspace, 10, false, "|abc", FieldKey::edited},
      {"ab|c", del, 10, false, "ab|", FieldKey::edited},
      {"abc|", del, 10, false, "abc|", FieldKey::edited},
      {"ab|c", left, 10, false, "a|bc", FieldKey::edited},
      {"|abc", left, 10, false, "|abc", FieldKey::edited},
      {"a|bc", right, 10, false, "ab|c", FieldKey::edited},
      {"abc|", right, 10, false, "abc|", FieldKey::edited},
      {"ab|c", home, 10, false, "|abc", FieldKey::edited},
      {"ab|c", up, 10, false, "|abc", FieldKey::edited},
      {"a|bc", end, 10, false, "abc|", FieldKey::edited},
      {"a|bc", down, 10, false, "abc|", FieldKey::edited},
      {"ab|c", esc, 10, false, "|", FieldKey::edited},
      {"ab|c", enter, 10, false, "ab|c", FieldKey::accepted},
      {"ab|c", ctrl_enter, 10, false, "ab|c", FieldKey::accepted},
      {"ab|c", ctrl_j, 10, false, "ab|c", FieldKey::accepted},
      // Ignored: other control codes and other extended keys.
      {"ab|c", 0x3002, 10, false, "ab|c", FieldKey::edited},
      {"ab|c", tab, 10, false, "ab|c", FieldKey::edited},
      {"ab|c", f1, 10, false, "ab|c", FieldKey::edited},
      {"ab|c", insert, 10, false, "ab|c", FieldKey::edited},
      {"ab|c", ctrl_left, 10, false, "ab|c", FieldKey::edited},
  };
  for (const Case& c : cases) {
    InputField f = field_of(c.before);
    // edit_field changes the field in place, so the result and the field are checked separately; a
    // refused key must leave both text and cursor as they were.
    EXPECT_EQ(edit_field(f, c.key, c.limit, c.lock), c.result) << c.before << " key " << std::hex << c.key;
    EXPECT_EQ(marked(f), c.after) << c.before << " key " << std::hex << c.key;
  }
}

TEST(InputLine, PanelGeometryForFind) {
  // The script runs while input_line waits: the first step records the screen with the panel open,
  // then Enter closes it. The order matters, since after Enter there is no panel left to record.
  test::fresh_editor(std::string(test::capture_step) + "key enter\n");
  test::start_capturing();
  const auto before = test::screen_pixels();
  EXPECT_EQ(input_line("Find: ", "", 44), "");
  // Closing must restore the screen to the pixel and also empty panel_backdrop; a backdrop left
  // behind would be put back by a later close.
  EXPECT_EQ(test::screen_pixels(), before);
  EXPECT_TRUE(panel_backdrop.empty());
  EXPECT_EQ(test::events("tone").size(), 3u);
  // The panel is gone by now, so the recorded screen is shown again before the pixels are read.
  // The width is 6 characters of prompt + 44 of field + 4 = 54 cells. Centred in 80 columns this
  // leaves 13, so the prompt starts at x 104 and the frame one cell further left at x 96; 96 + 54
  // * 8 = 528.
  test::show_capture(0);
  // w = 54: x 96..528, y 20..54; the prompt at column 14 (x 104) of row 3.
  EXPECT_EQ(pixel(97, 20), white);
  EXPECT_EQ(pixel(96, 21), white);
  // The dark edge takes two pixels, 528 and 529, and the bottom edge reaches y 55, so the frame
  // covers one pixel more to the right and below than the rectangle's own corner. The background
  // returns at x 530.
  EXPECT_EQ(pixel(528, 30), black);
  EXPECT_EQ(pixel(529, 20), black);
  EXPECT_EQ(pixel(100, 55), black);
  EXPECT_EQ(pixel(530, 30), dark_grey);
  EXPECT_EQ(pixel(95, 30), dark_grey);
  EXPECT_EQ(pixel(100, 30), red);
  EXPECT_EQ(pixel(520, 52), red);
  EXPECT_EQ(text_at(104, 47, 6, yellow), "Find: ");
  EXPECT_EQ(pixel(152, 32), yellow);  // the cursor cell right after the prompt
  // The cursor is one cell of 8 pixels, x 152 to 159, so x 160 already shows the panel colour.
  EXPECT_EQ(pixel(160, 32), red);
}

TEST(InputLine, PanelGeometryForGotoLine) {
  test::fresh_editor(std::string(test::capture_step) + "key enter\n");
  test::start_capturing();
  // The initial text is shorter than the field. Here the width is 11 + 3 + 4 = 18 cells, and (80 -
  // 18) / 2 = 31 columns put the prompt at x 248.
  input_line("Goto Line #", "12", 3);
  test::show_capture(0);
  // w = 18: x 240..384; the prompt at column 32 (x 248).
  EXPECT_EQ(pixel(241, 20), white);
  EXPECT_EQ(pixel(384, 30), black);
  EXPECT_EQ(pixel(239, 30), dark_grey);
  EXPECT_EQ(pixel(386, 30), dark_grey);
  EXPECT_EQ(text_at(248, 47, 11, yellow), "Goto Line #");
  EXPECT_EQ(text_at(344, 47, 3, yellow), "2  ");  // "1" sits in the cursor cell
  // The field starts at 248 + 11 * 8 = 336 with the cursor on its first character, which is drawn
  // in the panel's red on the yellow cell. That is why the yellow text is read from x 344.
  EXPECT_EQ(text_at(336, 47, 1, red), "1");
}

TEST(InputLine, EditsAndReturnsTheField) {
  struct Case {
    const char* initial;
    int limit;
    // The cursor starts on the first character, so "ins x y" on "abc" replaces a and b and gives
    // "xyc". The last row goes from "hello" over "hell" + "o" to "helo" after Backspace, "hel"
    // after Del, and "el" after Home and Del.
    const char* keys;
    const char* result;
    size_t bells;
  } cases[] = {
      {"abcdef", 3, "enter", "abc", 0},          // the initial text cut to the limit
      {"abc", 10, "esc enter", "", 0},
      {"", 10, "h i enter", "hi", 0},
      {"", 10, "h i 0x000a", "hi", 0},           // code 10 accepts too
      {"abc", 10, "ins x y enter", "xyc", 0},    // the Insert lock replaces
      {"abc", 10, "ins x ins y enter", "xybc", 0},
      {"ab", 2, "x y enter", "ab", 2},           // full: the bell, twice
      {"ab", 2, "ins x y z enter", "xy", 0},
      {"hello", 10, "end left backspace del home del enter", "el", 0},
  };
  for (const Case& c : cases) {
    // A new editor for each case also puts the Insert lock back to off. Some rows end with it on,
    // and the next row that presses Insert expects to switch it on, not off.
    test::fresh_editor(std::string("key ") + c.keys + "\n");
    const auto before = test::screen_pixels();
    EXPECT_EQ(input_line("Find: ", c.initial, c.limit), c.result) << c.keys;
    EXPECT_EQ(test::events("bell").size(), c.bells) << c.keys;
    EXPECT_EQ(test::screen_pixels(), before) << c.keys;
  }
}

TEST(InputLine, FieldIsRedrawnAfterEveryKey) {
  // The two recordings surround Backspace: the first shows the field after End, the second after
  // the deletion, both while input_line still waits for the next key.
  test::fresh_editor(std::string("key end\n") + test::capture_step + "key backspace\n" + test::capture_step +
                     "key enter\n");
  test::start_capturing();
  input_line("Find: ", "abc", 44);
  // The field starts at x 152 (column 20).
  test::show_capture(0);
  EXPECT_EQ(text_at(152, 47, 3, yellow), "abc");
  EXPECT_EQ(pixel(176, 32), yellow);  // the cursor one past the end
  test::show_capture(1);
  EXPECT_EQ(text_at(152, 47, 2, yellow), "ab");
  EXPECT_EQ(pixel(168, 32), yellow);  // the cursor where the "c" was
  // The text got shorter, so the redraw has to clear the cell behind its new end as well. Drawing
  // just "ab" and the cursor would leave a second yellow cell at x 176.
  EXPECT_EQ(pixel(176, 32), red);     // the old cursor cell blanked
}

TEST(Panels, RaisedFrameLitFromTheTopLeft) {
  test::fresh_editor();
  const int bg = dark_grey;
  platform::set_foreground(blue);
  // One blue pixel at the outer corner of the saved area makes the backdrop comparison sensitive
  // to the exact rectangle: it reaches 4 pixels beyond the frame on each side, from 100 - 4 = 96
  // to 200 + 4 = 204 and 150 + 4 = 154.
  platform::fill_rect(96, 96, 96, 96);
  const std::string under = platform::save_rect(96, 96, 204, 154);
  draw_raised_frame(100, 100, 200, 150);
  // The backdrop must equal what was saved before the drawing, so the frame has to save the area
  // first and draw afterwards.
  EXPECT_EQ(panel_backdrop, under);
  struct Pixel {
    int x, y, colour;
  } pixels[] = {
      {100, 100, bg},    {101, 100, white}, {200, 100, white}, {201, 100, black}, {100, 101, white},
      {101, 101, white}, {100, 150, white}, {101, 149, white}, {101, 150, black}, {100, 151, black},
      {101, 151, black}, {200, 150, black}, {201, 151, black}, {200, 101, black}, {199, 101, white},
      {150, 102, bg},    {202, 100, bg},    {100, 152, bg},    {201, 152, bg},
  };
  for (const Pixel& p : pixels) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
  open_panel(100, 100, 200, 150, light_blue);
  EXPECT_EQ(pixel(102, 102), light_blue);
  EXPECT_EQ(pixel(198, 148), light_blue);
  // The fill runs from x 102 to 198 and the dark edge starts at x 200, so one column of background
  // stays between them on the right. On the left the fill touches the light edge directly.
  EXPECT_EQ(pixel(199, 120), bg);
}

TEST(Panels, WaitAndClosePutsTheScreenBack) {
  struct Case {
    const char* name;
    std::string script;
    size_t captures;
  } cases[] = {
      {"a key closes at once", "key a\n", 0},
      {"a button closes on its release", "mouse 300 300 1\n" + std::string(test::capture_step) + "mouse 300 300 0\n", 1},
  };
  for (const Case& c : cases) {
    test::fresh_editor(c.script);
    test::start_capturing();
    platform::set_foreground(blue);
    // The blue patch crosses the lower edge of the panel at y 260, so the panel covers a part of
    // it. On a plain screen, putting the background colour back would pass as well.
    platform::fill_rect(250, 250, 350, 350);
    const auto before = test::screen_pixels();
    open_panel(200, 120, 440, 260, light_blue);
    const auto open = test::screen_pixels();
    // The corner is the one given to open_panel; it tells where the saved backdrop belongs.
    wait_and_close_panel(200, 120);
    EXPECT_EQ(test::screen_pixels(), before) << c.name;
    EXPECT_TRUE(panel_backdrop.empty()) << c.name;
    EXPECT_EQ(test::events("tone").size(), 3u) << c.name;
    // The key or button that closed the panel must be used up, or the next thing that waits for
    // input would be closed by it at once.
    EXPECT_FALSE(platform::keys_waiting()) << c.name;
    EXPECT_EQ(platform::mouse_state().buttons, 0) << c.name;
    ASSERT_EQ(test::captures().size(), c.captures) << c.name;
    if (c.captures) {
      EXPECT_EQ(test::captures()[0], open) << c.name;  // still open while held
    }
  }
}

TEST(Panels, NothingIsPutBackWithoutABackdrop) {
  test::fresh_editor("key a\n");
  platform::set_foreground(blue);
  platform::fill_rect(0, 0, 639, 479);
  // An empty backdrop marks that there is nothing to restore. The wait for the key still takes
  // place, hence the scripted key.
  panel_backdrop.clear();
  wait_and_close_panel(200, 120);
  EXPECT_EQ(pixel(300, 200), blue);
}

TEST(Panels, TextColumnsSeparatorAndWindowColours) {
  test::fresh_editor();
  platform::set_colours(white, dark_grey);
  // 24 characters take 192 pixels, and (640 - 192) / 2 = 224. An odd length is not rounded to a
  // text column: "odd" starts at (640 - 24) / 2 = 308, half a cell off the grid.
  text_centred("Press any button or key!", 254);
  EXPECT_EQ(text_at(224, 254, 24, white), "Press any button or key!");
  // Labels end and values start at fixed places: 252 + 11 * 8 = 340 is the end of the label, and
  // the value follows one empty cell later at x 348, whatever the length of either.
  label_right("Text width:", 100);
  EXPECT_EQ(text_at(252, 100, 11, white), "Text width:");
  value_left("79", 100);
  EXPECT_EQ(text_at(348, 100, 2, white), "79");
  text_centred("odd", 300);  // 3 characters: from x 308
  EXPECT_EQ(text_at(308, 300, 3, white), "odd");

  draw_separator(202, 236, 438, 236);
  EXPECT_EQ(pixel(202, 236), white);
  EXPECT_EQ(pixel(438, 236), white);
  EXPECT_EQ(pixel(300, 237), black);
  EXPECT_EQ(pixel(300, 238), black);
  EXPECT_EQ(pixel(300, 239), dark_grey);
  // Both end points belong to the line, so the neighbours at 201 and 439 must keep the background.
  EXPECT_EQ(pixel(201, 236), dark_grey);
  EXPECT_EQ(pixel(439, 237), dark_grey);

  set_window_colours(black, dark_grey);
  EXPECT_EQ(platform::ui_colour_table[4].fg, white);
  EXPECT_EQ(platform::ui_colour_table[4].bg, dark_grey);
  EXPECT_EQ(platform::ui_colour_table[6].fg, black);
  EXPECT_EQ(platform::ui_colour_table[6].bg, black);
  // A grid of 69 by 128 points stands for the whole screen; the uneven steps keep it from hitting
  // the same pixel row in each character cell.
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 5) ASSERT_EQ(pixel(x, y), black) << x << "," << y;
  // The first argument fills the screen and the second becomes the background of entry 4.
  // Different values in a second call show that neither is fixed.
  set_window_colours(light_blue, black);
  EXPECT_EQ(pixel(320, 240), light_blue);
  EXPECT_EQ(platform::ui_colour_table[4].bg, black);
}

}  // namespace
}  // namespace vellux
