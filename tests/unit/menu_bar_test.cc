// The menu bar on the screen: titles, drop-down menus, keyboard and mouse,
// and the picture put back when a menu closes.
#include <gtest/gtest.h>

#include "core/dispatch.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "platform/events.hh"
#include "platform/screen.hh"
#include "platform/ui/menu_bar.hh"
#include "screen/status.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using platform::menu_entry_rect;
using platform::menu_open;
using test::pixel;
using test::text_at;

constexpr int blue = 1, red = 4, white = 15, yellow = 14, dark_grey = 8, black = 0;

class MenuBar : public ::testing::Test {
 protected:
  void start(const std::string& script) {
    test::fresh_editor(script);
    read_menu();
    install_menu();
    before_ = test::screen_pixels();
  }
  // The middle of an entry's row, as a script's mouse position.
  static std::string at(int entry) {
    const platform::Rect r = menu_entry_rect(entry);
    return std::to_string((r.x1 + r.x2) / 2) + " " + std::to_string((r.y1 + r.y2) / 2);
  }
  std::vector<unsigned char> before_;
};

TEST(MenuLabel, UnderscoreMarksTheHotKeyAndIsNeverShown) {
  struct Case {
    const char* entry;
    const char* text;
    int position;
    char key;
  } cases[] = {
      {" <_R>ead", " <R>ead", 2, 'R'},
      {" Pas_Te       <F5>", " PasTe       <F5>", 4, 'T'},
      {" Case Flip <~_X>", " Case Flip <~X>", 13, 'X'},
      {" <_Ins>ert", " <Ins>ert", 2, 'I'},
      {"~~", "~~", -1, 0},
      {" File ", " File ", -1, 0},
      {"E_x_it", "Exit", 1, 'x'},
      {"end_", "end", -1, 0},
  };
  for (const Case& c : cases) {
    const platform::MenuLabel label = platform::menu_label(c.entry);
    EXPECT_EQ(label.text, c.text) << c.entry;
    EXPECT_EQ(label.hot_position, c.position) << c.entry;
    EXPECT_EQ(label.hot_key, c.key) << c.entry;
  }
}

TEST_F(MenuBar, TitlesAsWrittenWithTheStatusLineAtTheRightEnd) {
  start("");
  EXPECT_EQ(text_at(8, 18, 43, yellow), " File  Block  Text  Tools  Utilities  Help ");
  EXPECT_EQ(pixel(400, 10), blue);
  EXPECT_EQ(pixel(0, 19), black);  // the bar's lower edge
  EXPECT_EQ(text_at(480, 18, 5, red), "Line:");
  EXPECT_EQ(platform::menu_title_at(8, 0), 0);
  EXPECT_EQ(platform::menu_title_at(55, 18), 0);
  EXPECT_EQ(platform::menu_title_at(56, 5), 9);
  EXPECT_EQ(platform::menu_title_at(20, 19), -1);  // the clock strip begins at y 19
  EXPECT_EQ(platform::menu_title_at(400, 5), -1);
}

TEST_F(MenuBar, DropDownShowsItemsSeparatorsAndHotKeys) {
  start(std::string(test::capture_step) + "key esc\n");
  test::start_capturing();
  EXPECT_EQ(menu_open(0, true), -1);
  ASSERT_EQ(test::captures().size(), 1u);
  test::show_capture(0);
  // The first item is selected (white on dark grey), the others yellow on blue.
  const platform::Rect read = menu_entry_rect(1), exit = menu_entry_rect(7), sep = menu_entry_rect(3);
  // Text as written without the "_"; the hot key's cell (read as "?") holds
  // its letter and is underlined on the bottom pixel row.
  EXPECT_EQ(text_at(read.x1 + 6, read.y2, 7, white), " <?>ead");
  EXPECT_EQ(pixel(read.x2 - 1, read.y1 + 1), dark_grey);
  EXPECT_EQ(text_at(exit.x1 + 6, exit.y2, 7, yellow), " E<?>it");
  EXPECT_EQ(pixel(exit.x2 - 1, exit.y1 + 1), blue);
  const int x_cell = exit.x1 + 6 + 3 * 8;  // the text starts one cell into the menu
  const unsigned char* x_glyph = platform::glyph(16, 'X');
  for (int r = 0; r < 15; ++r)
    for (int b = 0; b < 8; ++b)
      EXPECT_EQ(pixel(x_cell + b, exit.y1 + r) == yellow, (x_glyph[r] & (0x80 >> b)) != 0) << r << "," << b;
  for (int x = x_cell; x < x_cell + 8; ++x) EXPECT_EQ(pixel(x, exit.y2), yellow) << x;
  EXPECT_EQ(pixel(x_cell - 8, exit.y2), blue);
  // A separator is an engraved line across the menu.
  EXPECT_EQ(pixel((sep.x1 + sep.x2) / 2, sep.y1 + 3), black);
  EXPECT_EQ(pixel((sep.x1 + sep.x2) / 2, sep.y1 + 4), white);
  EXPECT_EQ(sep.y2 - sep.y1 + 1, 8);
  EXPECT_EQ(read.y2 - read.y1 + 1, 16);
  // The open title is shown selected.
  EXPECT_EQ(text_at(8, 18, 6, white), " File ");
}

TEST_F(MenuBar, KeyboardWalksTheMenusAndChooses) {
  struct Case {
    const char* keys;
    int choice;
  } cases[] = {
      {"enter", 1},
      {"down enter", 2},
      {"down down enter", 4},                 // past the separator
      {"down down down down enter", 7},
      {"down down down down down enter", 1},  // round the end
      {"up enter", 7},
      {"right enter", 10},
      {"left enter", 49},
      {"left up enter", 54},
      {"left down down enter", 52},
      {"right right right right right right enter", 1},
      {"x", 7},
      {"X", 7},
      {"right right s", 28},
      {"right right S", 28},
      {"right right x", 26},
      {"right p", 16},
      {"i", 5},
      {"q a 1 esc", -1},  // letters that are no hot key of the open menu
      {"esc", -1},
  };
  for (const Case& c : cases) {
    start(std::string("key ") + c.keys + "\n");
    EXPECT_EQ(menu_open(0, true), c.choice) << c.keys;
    EXPECT_EQ(test::screen_pixels(), before_) << c.keys;  // the picture is put back
  }
}

TEST_F(MenuBar, F1OpensTheFileMenuAndTheChoiceReachesTheDispatcher) {
  start("key f1 right down enter\n");
  platform::poll_event();
  EXPECT_EQ(command_code, 11);
  EXPECT_EQ(typed_char, 0);
}

TEST_F(MenuBar, NoOtherCommandRunsWhileAMenuIsOpen) {
  start("key f1 a ctrl+q 0x0007 f1 ctrl+a esc\n");
  command_code = -5;
  platform::poll_event();
  EXPECT_EQ(command_code, -5);
  EXPECT_FALSE(quit_flag);
  EXPECT_TRUE(test::log_lines().empty());  // no about box, no alert, no bell
  EXPECT_EQ(test::screen_pixels(), before_);
}

TEST_F(MenuBar, StatusLineKeepsItsPlaceWhileTheRightmostMenuIsOpen) {
  start(std::string("key f1 left\n") + test::capture_step + "key esc\n");
  test::start_capturing();
  platform::poll_event();
  test::show_capture(0);
  EXPECT_EQ(text_at(8 + 37 * 8, 18, 6, white), " Help ");
  for (int y = 0; y < 20; ++y)
    for (int x = 432; x < 640; ++x) ASSERT_EQ(pixel(x, y), before_[y * 640 + x]) << x << "," << y;
}

TEST_F(MenuBar, MouseClickOnATitleThenOnAnItemChooses) {
  start("");
  const std::string sort = at(15);
  start("click 70 10 left\nclick " + sort + " left\nkey enter\n");  // Sort's "Nothing to Sort!"
  platform::poll_event();
  EXPECT_EQ(command_code, 15);
  EXPECT_EQ(test::screen_pixels(), before_);
}

TEST_F(MenuBar, MouseDragFromTitleToItemChoosesOnRelease) {
  start("");
  const std::string end = at(11), exit = at(7);
  // Pressed on File, moved along to Block and down to End, released there.
  start("mouse 20 10 1\nmouse 70 10 1\nmouse " + end + " 1\nmouse " + end + " 0\n");
  platform::poll_event();
  EXPECT_EQ(command_code, 11);
  start("mouse 20 10 1\nmouse " + exit + " 1\nmouse " + exit + " 0\n");
  platform::poll_event();
  EXPECT_TRUE(quit_flag);
}

TEST_F(MenuBar, ClickElsewhereClosesAndItsReleaseGoesNowhere) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"in the text window", "click 20 10 left\nclick 500 300 left\n"},
      {"on the bar outside the titles", "click 20 10 left\nclick 400 10 left\n"},
      {"released on a separator, then elsewhere", "click 20 10 left\nclick 30 58 left\nclick 500 300 left\n"},
  };
  for (const Case& c : cases) {
    start(c.script);
    command_code = -5;
    platform::poll_event();
    EXPECT_EQ(command_code, -5) << c.name;
    EXPECT_EQ(test::screen_pixels(), before_) << c.name;
    EXPECT_EQ(platform::mouse_state().buttons, 0) << c.name;
    EXPECT_THROW(platform::read_key_nowait(), test::ProgramExit) << c.name;  // nothing of the script is left
  }
}

}  // namespace
}  // namespace vellux
