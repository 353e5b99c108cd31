// The about box: its texts, fonts and places, and the screen it leaves.
#include <gtest/gtest.h>

#include "core/dispatch.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "platform/input.hh"
#include "platform/screen.hh"
#include "screen/dialogs.hh"
#include "screen/status.hh"
#include "screen/window.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/about.hh"

namespace vellux {
namespace {

using test::pixel;
using test::text_at;

constexpr int black = 0, blue = 1, red = 4, light_blue = 9, white = 15;

TEST(AboutBox, TextsFontsAndPlaces) {
  // The script takes a picture while the box waits, then closes it with the space key. The memory
  // size is chosen for a max_lines of 9876, which the box prints.
  test::fresh_editor(std::string(test::capture_step) + "key space\n", 899868);
  ASSERT_EQ(max_lines, 9876);
  test::start_capturing();
  show_about_box();
  ASSERT_EQ(test::captures().size(), 1u);
  // The box has closed by now, so its picture goes back on the screen for pixel and text_at to
  // read.
  test::show_capture(0);
  EXPECT_EQ(pixel(201, 120), white);  // the raised frame of (200, 120)-(440, 260)
  EXPECT_EQ(pixel(441, 261), black);
  EXPECT_EQ(pixel(210, 130), light_blue);
  EXPECT_EQ(test::bold_text_at(276, 140, 11, red), "VELLUX v4.0");
  EXPECT_EQ(text_at(268, 160, 13, blue, 14), "a TEXT EDITOR");
  EXPECT_EQ(text_at(252, 180, 17, black, 8), "[max.lines: 9876]");
  EXPECT_EQ(pixel(300, 236), white);  // the separator
  EXPECT_EQ(pixel(300, 237), black);
  EXPECT_EQ(text_at(224, 254, 24, white, 8), "Press any button or key!");  // still the 8-pixel font
  // Font height and bold are live settings, not part of the picture: they show that the box put
  // back what it changed.
  EXPECT_EQ(platform::font_height(), 16);
  EXPECT_FALSE(platform::bold());
  EXPECT_TRUE(panel_backdrop.empty());
}

TEST(AboutBox, ScreenComesBackAndTheClosingKeyDoesNothingElse) {
  // Each script holds a single input, enough to close the box and no more.
  for (const char* close : {"key a\n", "key esc\n", "click 300 200 left\n"}) {
    test::fresh_editor(close);
    read_menu();
    install_menu();
    test::set_text({"one", "two", "three"});
    cur_line = 2;
    cur_row = 4;
    redraw_window();
    draw_status_line();
    // Taken after the window and the status line are drawn, so that the comparison covers a full
    // editor screen.
    const auto before = test::screen_pixels();
    test::press("ctrl+a");
    EXPECT_EQ(test::screen_pixels(), before) << close;
    EXPECT_EQ(test::text(), (std::vector<std::string>{"one", "two", "three"})) << close;
    EXPECT_FALSE(quit_flag) << close;
    EXPECT_EQ(test::events("tone").size(), 3u) << close;  // the attention signal
    EXPECT_TRUE(test::events("alert").empty()) << close;
    // With the script used up, the next read ends the program. Had the box left its closing input
    // behind, this read would return it and not throw.
    EXPECT_THROW(platform::read_key_nowait(), test::ProgramExit) << close;  // the closing input was used
  }
}

}  // namespace
}  // namespace vellux
