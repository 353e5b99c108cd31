// The Status panel and its word count.
#include <gtest/gtest.h>

#include "core/menu.hh"
#include "platform/input.hh"
#include "screen/dialogs.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/status.hh"
#include "tools/tools.hh"

namespace vellux {
namespace {

using test::pixel;
using test::text_at;

// Word counting is tested on single lines and on the whole text, then the Status panel is read off
// the screen. The panel is gone once status_command returns, so a capture step in the script takes
// a picture while it waits for input, and status_panel_of shows that picture again to read the
// figures. The last test compares the screen and editor state before and after the panel.
constexpr int black = 0, blue = 1, red = 4, light_blue = 9, white = 15;

// The last line has 79 characters, 40 of them single-letter words with 39 spaces between.
TEST(WordCount, RunsOfNonBlankBytesPerLine) {
  const struct {
    std::string line;
    int32_t words;
  } cases[] = {
      {"  two  words ", 2},
      {"", 0},
      {"      ", 0},
      {"a,b c", 2},
      {"--", 1},
      {"\x0c", 1},                   // the form feed marker alone
      {"tab\tinside", 1},            // only 0x20 separates
      {"\xf0loud\xf0 and\xe6", 2},   // printer markers are word bytes
      {std::string(79, 'x'), 1},
      {"a b c d e f g h i j k l m n o p q r s t u v w x y z 0 1 2 3 4 5 6 7 8 9 A B C D", 40},
  };
  for (const auto& c : cases) EXPECT_EQ(words_in_line(c.line), c.words) << '"' << c.line << '"';
}

TEST(WordCount, WholeTextUpToLinesUsedWithTheBusyPointer) {
  test::fresh_editor();
  test::set_text({"  two  words ", "", "   ", "a,b c", "--", "\x0c"});
  // The lines add up as 2 + 0 + 0 + 2 + 1 + 1. With lines_used at 4, the last two drop out and 4
  // remain.
  EXPECT_EQ(count_words(), 6);
  lines_used = 4;  // the lines after the text are not counted
  EXPECT_EQ(count_words(), 4);
  const auto shapes = test::events("pointer");
  // Each count logs two pointer changes, shape 2 at its start and shape 0 at its end, so two
  // counts make four.
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_EQ(shapes[0]["shape"], 2);
  EXPECT_EQ(shapes[1]["shape"], 0);
}

// The panel as it stands while it waits, and what its reader sees.
struct PanelRead {
  std::string title, max_lines, lines_used, word_count;
};

// An empty list leaves the text as fresh_editor made it. The memory figure sets the max_lines
// value that the panel shows.
PanelRead status_panel_of(const std::vector<std::string>& lines, long long memory) {
  // The capture step stands before the key, so the picture is taken before the space closes the
  // panel.
  test::fresh_editor(std::string(test::capture_step) + "key space\n", memory);
  if (!lines.empty()) test::set_text(lines);
  test::start_capturing();
  status_command();
  EXPECT_EQ(test::captures().size(), 1u);
  // From here the pixel readers see the captured panel, and they still do after the return, which
  // lets the caller check more places.
  test::show_capture(0);
  return {text_at(240, 140, 20, red), text_at(348, 160, 6, black), text_at(348, 176, 6, black),
          text_at(348, 192, 6, black)};
}

// 899868 bytes give a quota of 10974 lines, nine tenths of which, rounded down, is 9876. The words
// are 2 + 1 + 1. Each figure is padded to six characters.
TEST(StatusPanel, TextsAndPlaces) {
  PanelRead r = status_panel_of({"one two", "  three  ", "four"}, 899868);
  EXPECT_EQ(r.title, "VELLUX v4.0 - Status");
  EXPECT_EQ(r.max_lines, "9876  ");
  EXPECT_EQ(r.lines_used, "3     ");
  EXPECT_EQ(r.word_count, "4     ");
  EXPECT_EQ(text_at(260, 160, 10, blue), "max_lines:");
  EXPECT_EQ(text_at(252, 176, 11, blue), "lines used:");
  EXPECT_EQ(text_at(252, 192, 11, blue), "word_count:");
  EXPECT_EQ(text_at(224, 220, 24, white), "Press any button or key!");
  EXPECT_EQ(pixel(201, 120), white);  // the raised frame of (200, 120)-(440, 224)
  EXPECT_EQ(pixel(200, 150), white);
  // White on the left and top with black on the right and bottom makes the frame look raised.
  EXPECT_EQ(pixel(441, 225), black);
  EXPECT_EQ(pixel(441, 150), black);
  EXPECT_EQ(pixel(202, 130), light_blue);
  EXPECT_EQ(pixel(438, 222), light_blue);
  EXPECT_EQ(pixel(202, 200), white);  // the separator (202, 200)-(438, 200)
  EXPECT_EQ(pixel(438, 200), white);
  // Below the white line at y = 200 come two black ones, and at 203 the panel's own colour
  // resumes.
  EXPECT_EQ(pixel(320, 201), black);
  EXPECT_EQ(pixel(320, 202), black);
  EXPECT_EQ(pixel(320, 203), light_blue);
  EXPECT_EQ(pixel(444, 228), 8);  // outside the panel the text window is untouched
}

TEST(StatusPanel, NewEmptyText) {
  PanelRead r = status_panel_of({}, 400000);
  EXPECT_EQ(r.max_lines, "4390  ");
  EXPECT_EQ(r.lines_used, "1     ");
  EXPECT_EQ(r.word_count, "0     ");
}

TEST(StatusPanel, ScreenComesBackAndNothingChanges) {
  // A letter, Enter and a right click each have to close the panel.
  for (const char* close : {"key a\n", "key enter\n", "click 300 200 right\n"}) {
    test::fresh_editor(close);
    read_menu();
    install_menu();
    test::set_text({"alpha beta", "gamma"});
    cur_line = 2;
    cur_col = 3;
    cur_row = 4;
    redraw_window();
    draw_status_line();
    // The reference is taken after the window and status line are drawn, as the panel must give
    // back exactly these pixels.
    const auto before = test::screen_pixels();
    test::press("ctrl+s");
    EXPECT_EQ(test::screen_pixels(), before) << close;
    EXPECT_EQ(test::text(), (std::vector<std::string>{"alpha beta", "gamma"})) << close;
    EXPECT_EQ(cur_line, 2) << close;
    EXPECT_EQ(cur_col, 3) << close;
    // The picture saved from under the panel is released once it has been put back.
    EXPECT_TRUE(panel_backdrop.empty()) << close;
    EXPECT_EQ(test::events("tone").size(), 3u) << close;  // the attention signal
    // The script holds one input. Reading past its end throws, which shows that the panel took
    // that input and left none for the editor.
    EXPECT_THROW(platform::read_key_nowait(), test::ProgramExit) << close;  // the closing input was used
  }
}

}  // namespace
}  // namespace vellux
