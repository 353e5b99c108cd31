// The Layout panel: the limits of every arrow, the pica/elite resets, the
// panel's pixels, one step per click, and the ways it closes.
#include <gtest/gtest.h>

#include "core/startup.hh"
#include "platform/screen.hh"
#include "print/layout.hh"
#include "screen/dialogs.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"

namespace vellux {
namespace {

using test::pixel;
using test::text_at;

// Colour numbers for the panel's pixels and texts.
constexpr int black = 0, blue = 1, red = 4, light_blue = 9, yellow = 14, white = 15;

// A copy of the eight layout globals, so that a case can compare all of them at once and catch a
// step that changes a neighbour. The fields stand in the order of the panel's rows: row 0 is the
// text width and row 7 the print type. The brace lists in the cases depend on this order.
struct Settings {
  int32_t text_width, page_length, text_length, top_margin, left_margin;
  bool fanfold, nlq, pica;
  bool operator==(const Settings&) const = default;
};

Settings current() {
  return {text_width, page_length, text_length, top_margin, left_margin, fanfold, nlq, pica};
}

// Writes the values straight into the globals without the checks that layout_step makes, so a case
// can start right at a limit or beyond it, such as an elite width of 80.
void apply(const Settings& s) {
  text_width = s.text_width;
  page_length = s.page_length;
  text_length = s.text_length;
  top_margin = s.top_margin;
  left_margin = s.left_margin;
  fanfold = s.fanfold;
  nlq = s.nlq;
  pica = s.pica;
}

// Lets a failed comparison print the settings in words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  return out << "tw " << s.text_width << " pl " << s.page_length << " tl " << s.text_length << " tm "
             << s.top_margin << " lm " << s.left_margin << (s.fanfold ? " fanfold" : " single")
             << (s.nlq ? " NLQ" : " draft") << (s.pica ? " pica" : " elite");
}

// The values of a fresh editor: fanfold paper, draft quality, elite type. A text width of 0 is a
// valid setting here.
constexpr Settings defaults{0, 66, 60, 2, 8, true, false, false};

// The limits depend on each other. Elite checks width and margin separately, while pica limits
// their sum: 70 with margin 5 stops at 74, a sum of 79. Changing to pica replaces both numbers: 60
// becomes 76 with margin 2, while 77, 78 and 79 stay and take margins 1, 1 and 0, so the sum is at
// most 79. Going back to elite gives 79 and 8 whatever the pica values were.
TEST(LayoutRules, EveryArrowStopsAtItsLimit) {
  // Each case: clicks on one arrow of one row, `times` times, from `start`.
  struct Case {
    const char* what;
    Settings start;
    int row;
    bool up;
    int times;
    Settings end;
  } cases[] = {
      {"width 0 cannot be lowered", defaults, 0, false, 1, defaults},
      {"one up-click from 0 gives 1", defaults, 0, true, 1, {1, 66, 60, 2, 8, true, false, false}},
      {"width down stops at 19", {30, 66, 60, 2, 8, true, false, false}, 0, false, 50, {19, 66, 60, 2, 8, true, false, false}},
      {"elite width up stops at 79", defaults, 0, true, 100, {79, 66, 60, 2, 8, true, false, false}},
      {"elite width up needs a margin below 17", {40, 66, 60, 2, 17, true, false, false}, 0, true, 1, {40, 66, 60, 2, 17, true, false, false}},
      {"elite width up with margin 16", {40, 66, 60, 2, 16, true, false, false}, 0, true, 1, {41, 66, 60, 2, 16, true, false, false}},
      {"pica width up stops when the sum reaches 79", {70, 66, 60, 2, 5, true, false, true}, 0, true, 10, {74, 66, 60, 2, 5, true, false, true}},
      {"elite margin up stops at 16", defaults, 4, true, 20, {0, 66, 60, 2, 16, true, false, false}},
      {"elite margin up needs a width below 80", {80, 66, 60, 2, 3, true, false, false}, 4, true, 1, {80, 66, 60, 2, 3, true, false, false}},
      {"pica margin up stops when the sum reaches 80", {76, 66, 60, 2, 2, true, false, true}, 4, true, 10, {76, 66, 60, 2, 4, true, false, true}},
      {"margin down stops at 0", defaults, 4, false, 20, {0, 66, 60, 2, 0, true, false, false}},
      {"page length up stops at 99", defaults, 1, true, 50, {0, 99, 60, 2, 8, true, false, false}},
      {"page length down stops at the text length", defaults, 1, false, 20, {0, 60, 60, 2, 8, true, false, false}},
      {"text length up stops at page length less top margin", defaults, 2, true, 20, {0, 66, 64, 2, 8, true, false, false}},
      {"text length down stops at 1", defaults, 2, false, 80, {0, 66, 1, 2, 8, true, false, false}},
      {"top margin up stops at page length less text length", defaults, 3, true, 20, {0, 66, 60, 6, 8, true, false, false}},
      {"top margin down stops at 0", defaults, 3, false, 5, {0, 66, 60, 0, 8, true, false, false}},
      {"paper flips from either arrow", defaults, 5, false, 1, {0, 66, 60, 2, 8, false, false, false}},
      {"paper flips back", defaults, 5, true, 2, defaults},
      {"quality flips", defaults, 6, true, 1, {0, 66, 60, 2, 8, true, true, false}},
      {"to pica: width 60 gives 76 and 2", {60, 66, 60, 2, 8, true, false, false}, 7, true, 1, {76, 66, 60, 2, 2, true, false, true}},
      {"to pica and back: 79 and 8", {60, 66, 60, 2, 8, true, false, false}, 7, false, 2, {79, 66, 60, 2, 8, true, false, false}},
      {"to pica: 77 gives margin 1", {77, 66, 60, 2, 8, true, false, false}, 7, true, 1, {77, 66, 60, 2, 1, true, false, true}},
      {"to pica: 78 gives margin 1", {78, 66, 60, 2, 8, true, false, false}, 7, true, 1, {78, 66, 60, 2, 1, true, false, true}},
      {"to pica: 79 gives margin 0", {79, 66, 60, 2, 8, true, false, false}, 7, true, 1, {79, 66, 60, 2, 0, true, false, true}},
      {"to elite from pica 76/2", {76, 66, 60, 2, 2, true, false, true}, 7, true, 1, {79, 66, 60, 2, 8, true, false, false}},
      {"a click beside the rows changes nothing", defaults, -1, true, 1, defaults},
  };
  // The start values are applied after fresh_editor, which would otherwise reset them. Clicks
  // beyond the limit have to leave the settings as they are, which is why many cases click far
  // more often than needed.
  for (const Case& c : cases) {
    test::fresh_editor();
    apply(c.start);
    for (int i = 0; i < c.times; ++i) layout_step(c.row, c.up);
    EXPECT_EQ(current(), c.end) << c.what;
  }
}

// Six clicks bring the page from 66 lines to 60, where the text length stops it, and the other
// four do nothing. The text and top margin then need 62 lines on a page of 60.
TEST(LayoutRules, LoweringThePageLengthIgnoresTheTopMargin) {
  test::fresh_editor();
  for (int i = 0; i < 10; ++i) layout_step(1, false);
  EXPECT_EQ(page_length, 60);
  EXPECT_GT(text_length + top_margin, page_length);
  // With the page full, neither the text length nor the top margin goes up.
  layout_step(2, true);
  // The sum is already over the page length, so this step is refused as the one before it was.
  layout_step(3, true);
  EXPECT_EQ(text_length, 60);
  EXPECT_EQ(top_margin, 2);
}

TEST(LayoutRules, RowsByHeightAndTwoColumnNumbers) {
  // The pairs test both edges of each row's band. Row 0 covers 144 to 160 and the next rows 16
  // lines each, starting at 161, 177 and so on. The last row ends at 271, one line short, and
  // heights outside give -1.
  const std::pair<int, int> rows[] = {{143, -1}, {144, 0}, {160, 0}, {161, 1}, {176, 1}, {177, 2},
                                      {192, 2},  {193, 3}, {208, 3}, {209, 4}, {224, 4}, {225, 5},
                                      {240, 5},  {241, 6}, {256, 6}, {257, 7}, {271, 7}, {272, -1}};
  // A number is padded on the left to two columns, and of a longer one the last two digits are
  // kept, so 123 gives "23".
  for (auto [y, row] : rows) EXPECT_EQ(layout_row_at(y), row) << y;
  EXPECT_EQ(two_columns(0), " 0");
  EXPECT_EQ(two_columns(66), "66");
  EXPECT_EQ(two_columns(123), "23");
}

// The arrows' click points: the middle of each arrow column on row k.
std::string click(bool up, int row) {
  // The arrow glyphs are 8 wide and start at 208 and 416, so 212 and 420 hit their middles. Row 3
  // upwards gives (420, 200).
  return "click " + std::to_string(up ? 420 : 212) + " " + std::to_string(152 + 16 * row) + " left\n";
}

// The panel is captured while it waits for input, then closed with Esc. The checks read the
// capture, as the panel itself is gone when layout_dialog returns.
TEST(LayoutPanel, PixelsOfThePanel) {
  test::fresh_editor(std::string(test::capture_step) + "key esc\n");
  test::start_capturing();
  layout_dialog();
  ASSERT_EQ(test::captures().size(), 1u);
  test::show_capture(0);
  EXPECT_EQ(pixel(201, 120), white);  // the raised frame of (200, 120)-(440, 330)
  EXPECT_EQ(pixel(441, 331), black);
  EXPECT_EQ(pixel(205, 125), light_blue);
  EXPECT_EQ(text_at(240, 140, 20, red), "VELLUX v4.0 - Layout");
  const char* labels[] = {"Text width:", "Page length:", "Text length:", "Top margin:",
                          "Left margin:", "Paper type:", "Print quality:", "Print type:"};
  const char* values[] = {" 0", "66", "60", " 2", " 8", "fanfold", "Draft", "Elite"};
  for (int row = 0; row < 8; ++row) {
    // Text on row 0 is placed at 160, the lower edge of the band that layout_row_at gives to that
    // row, so what is drawn and what is clicked agree.
    const int y = 160 + 16 * row;
    const std::string label = labels[row];
    // Labels are aligned on the right at x = 340, at 8 pixels a character: "Text width:" has 11
    // characters and starts at 252. The values begin one column further on, at 348.
    EXPECT_EQ(text_at(340 - 8 * static_cast<int>(label.size()), y, static_cast<int>(label.size()), blue), label);
    const std::string value = values[row];
    EXPECT_EQ(text_at(348, y, static_cast<int>(value.size()), black), value) << row;
    // The down arrow stands on the left and the up arrow on the right, on every row, including
    // those where both just flip a choice.
    EXPECT_EQ(text_at(208, y, 1, yellow), "\x1f") << row;
    EXPECT_EQ(text_at(416, y, 1, yellow), "\x1e") << row;
  }
  EXPECT_EQ(pixel(300, 276), white);  // the separator
  EXPECT_EQ(pixel(300, 277), black);
  EXPECT_EQ(pixel(300, 278), black);
  EXPECT_EQ(text_at(220, 296, 25, white), "Click here or press <Esc>");
  EXPECT_EQ(text_at(228, 312, 23, white), "when done; click on \x1e/\x1f");
  EXPECT_EQ(text_at(280, 328, 10, white), "to change!");
}

// One script goes through a whole use of the panel. From the defaults, two clicks make the width
// 2, one makes the page length 65, the long press raises the top margin from 2 to 3, and the last
// flips the paper to single.
TEST(LayoutPanel, ClicksStepOnceAndTheScreenComesBack) {
  // Up on the text width twice, down on the page length once, the button
  // held on the top margin's up arrow across many readings (one step), the
  // paper flipped, then the values read off the open panel.
  const std::string script = click(true, 0) + click(true, 0) + click(false, 1) +
                             "mouse 420 200 1\nwait 5\nwait 5\nmouse 420 200 0\n" + click(false, 5) +
                             test::capture_step + "key esc\n";
  test::fresh_editor(script);
  // A line of x across the full width gives the panel something to cover. On a blank screen, a
  // panel that failed to restore what was under it could be harder to notice.
  platform::set_colours(white, black);
  platform::draw_text(0, 200, std::string(80, 'x'));
  const auto before = test::screen_pixels();
  test::start_capturing();
  layout_dialog();
  EXPECT_EQ(current(), (Settings{2, 65, 60, 3, 8, false, false, false}));
  EXPECT_EQ(test::screen_pixels(), before);
  // The saved background is released on closing, not just drawn back.
  EXPECT_TRUE(panel_backdrop.empty());
  const auto pointers = test::events("pointer");
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[0]["shape"], 3);  // the pointing hand while open
  EXPECT_EQ(pointers[1]["shape"], 0);
  EXPECT_EQ(test::events("tone").size(), 3u);  // the attention signal
  ASSERT_EQ(test::captures().size(), 1u);
  test::show_capture(0);
  EXPECT_EQ(text_at(348, 160, 2, black), " 2");
  EXPECT_EQ(text_at(348, 176, 2, black), "65");
  EXPECT_EQ(text_at(348, 208, 2, black), " 3");
  // "single" is padded to the seven characters of "fanfold", so that the new value covers all of
  // the old one.
  EXPECT_EQ(text_at(348, 240, 7, black), "single ");
}

// The panel has to ignore other keys and clicks elsewhere. The two points (201, 277) and (439,
// 329) lie near opposite corners of the instructions, so the whole area below the rows counts as
// the button.
TEST(LayoutPanel, ClosesOnEscOrTheInstructionsOnly) {
  struct Case {
    const char* close;
    bool closes;
  } cases[] = {
      {"key esc\n", true},
      {"click 300 300 left\n", true},
      {"click 201 277 left\n", true},
      {"click 439 329 left\n", true},
      {"key a\n", false},
      {"key enter\n", false},
      {"click 300 200 left\n", false},  // inside the panel, off the arrows
      {"click 100 300 left\n", false},  // outside the panel
  };
  for (const Case& c : cases) {
    // An up-click on the text width follows each attempt and works as the probe: it raises the
    // width from 0 to 1 if the panel is still open. The final Esc then closes that panel, so
    // layout_dialog returns in both kinds of case.
    test::fresh_editor(std::string(c.close) + click(true, 0) + "key esc\n");
    layout_dialog();
    // A panel closed by the first command did not see the up-click.
    EXPECT_EQ(text_width, c.closes ? 0 : 1) << c.close;
  }
}

}  // namespace
}  // namespace vellux
