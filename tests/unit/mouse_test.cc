// The mouse: the cursor placed by the right button, lines marked by dragging
// the left one, the clock strip and the scroll zones.
#include <gtest/gtest.h>

#include "blocks/blocks.hh"
#include "edit/mouse.hh"
#include "platform/events.hh"
#include "platform/input_feed.hh"
#include "screen/status.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

// A text of `count` lines of 79 characters, shown from line 1.
void long_text(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(std::string(79, static_cast<char>('a' + i % 26)));
  test::set_text(lines);
}

// Polls events as the editor's loop does until the script is used up.
void run_mouse(const std::string& script) {
  test::set_script(script);
  platform::set_event_handlers(nullptr, nullptr, mouse_button_handler);
  try {
    for (int i = 0; i < 1000; ++i) platform::poll_event();
    FAIL() << "the script did not end";
  } catch (const test::ProgramExit& e) {
    EXPECT_EQ(e.code, 3);
  }
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override { test::fresh_editor(); }
};

TEST_F(Mouse, RightClickPlacesTheCursor) {
  long_text(40);
  run_mouse("click 100 100 right\n");
  EXPECT_EQ(cur_line, 5);
  EXPECT_EQ(cur_row, 7);
  EXPECT_EQ(cur_col, 13);
  EXPECT_EQ(undo_line, text_lines.get(5));
  EXPECT_FALSE(block_marked);

  test::set_text({"one", "two", "three"});
  cur_line = 1;
  cur_row = 3;
  run_mouse("click 100 100 right\n");
  EXPECT_EQ(cur_line, 3);  // never past the last line
  EXPECT_EQ(cur_row, 5);
  EXPECT_EQ(cur_col, 6);   // one past the end of "three"
}

TEST_F(Mouse, RightClickInColumnEightyStandsAfterAFullLine) {
  long_text(3);
  run_mouse("click 635 40 right\n");
  EXPECT_EQ(cur_col, 80);
  EXPECT_EQ(test::text_at(620, 18, 2, 15), "80");
}

TEST_F(Mouse, LeftDragMarksLinesEitherWay) {
  struct Case {
    const char* script;
    int32_t begin, end, cursor_line;
  } cases[] = {
      {"drag 100 100 100 164\n", 5, 9, 5},
      {"drag 100 164 100 100\n", 5, 9, 9},
      {"click 100 96 left\n", 4, 5, 5},  // the top pixel row of row 7 takes the line above too
      {"drag 100 100 100 470\n", 5, 12, 5},  // past the last line: up to the last line
      {"drag 100 40 100 5\n", 1, 1, 1},      // released above the window: from line 1
  };
  for (const Case& c : cases) {
    test::fresh_editor();
    long_text(12);
    run_mouse(c.script);
    EXPECT_TRUE(block_marked) << c.script;
    EXPECT_EQ(block_begin, c.begin) << c.script;
    EXPECT_EQ(block_end, c.end) << c.script;
    EXPECT_EQ(cur_line, c.cursor_line) << c.script;
  }
}

TEST_F(Mouse, LeftPressBelowTheTextMarksNothing) {
  long_text(3);
  run_mouse("click 100 300 left\n");
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 0);
  EXPECT_EQ(block_end, 0);
  EXPECT_EQ(cur_line, 3);
}

TEST_F(Mouse, MenuBarRowAndClockStrip) {
  long_text(12);
  block_marked = true;
  block_begin = 2;
  block_end = 4;
  run_mouse("click 400 5 right\n");
  EXPECT_TRUE(block_marked);  // a right press on the bar changes nothing
  run_mouse("click 400 5 left\n");
  EXPECT_FALSE(block_marked);  // a left press there removes the block
  EXPECT_EQ(cur_line, 1);

  block_marked = true;
  block_begin = 2;
  block_end = 4;
  run_mouse("mouse 300 25 2\nwait 20\nmouse 300 25 0\n");
  EXPECT_TRUE(block_marked);  // the right button only shows the clock
  run_mouse("click 300 25 left\n");
  EXPECT_FALSE(block_marked);
}

TEST_F(Mouse, ClockShowsWhileTheButtonIsHeld) {
  run_mouse("mouse 300 25 1\nwait 40\nshot " VELLUX_TEST_TMP "/clock.png\nmouse 300 25 0\n");
  // After the release the status line is back.
  EXPECT_EQ(test::text_at(432, 18, 26, 4), "      Line:        Col:   ");
}

TEST_F(Mouse, ModifiersScrollFromTheTopAndBottomRows) {
  long_text(40);
  cur_line = 10;
  cur_row = 3;
  run_mouse("click 100 40 left shift\n");
  EXPECT_EQ(cur_line, 9);
  EXPECT_EQ(cur_row, 3);
  EXPECT_FALSE(block_marked);
  run_mouse("click 100 25 left ctrl\n");  // the modifier goes before the clock
  EXPECT_EQ(cur_line, 8);
  run_mouse("click 100 470 right alt\n");
  EXPECT_EQ(cur_line, 9);
  EXPECT_EQ(cur_row, 4);
}

// The undo copy follows the cursor onto the line it scrolled to, so that
// Ctrl+U there takes nothing from the line it left.
TEST_F(Mouse, UndoAfterAScrollKeepsTheNewLine) {
  for (const char* script : {"click 100 40 left shift\n", "click 100 470 right alt\n", "wheel"}) {
    test::fresh_editor();
    long_text(40);
    cur_line = 10;
    cur_row = 5;
    undo_line = text_lines.get(cur_line);
    const std::vector<std::string> before = test::text();
    if (std::string(script) == "wheel") {
      platform::push_wheel(1);
      run_mouse("wait 1\n");
    } else {
      run_mouse(script);
    }
    EXPECT_NE(cur_line, 10) << script;
    EXPECT_EQ(undo_line, text_lines.get(cur_line)) << script;
    test::press("ctrl+u");
    EXPECT_TRUE(test::text() == before) << script << ": Ctrl+U changed the text";
  }
}

TEST_F(Mouse, AWheelNotchScrollsThreeLinesAsTheModifiedRowsDo) {
  long_text(40);
  cur_line = 20;
  cur_row = 10;
  platform::push_wheel(-1);  // one notch up
  run_mouse("wait 1\nwait 1\nwait 1\n");
  EXPECT_EQ(cur_line, 17);  // as three presses with Shift on the top row
  EXPECT_EQ(cur_row, 7);
  platform::push_wheel(2);  // two down
  run_mouse("wait 1\nwait 1\nwait 1\n");
  EXPECT_EQ(cur_line, 23);
  EXPECT_FALSE(block_marked);
  // A notch at the top of the text goes no higher than line 1.
  cur_line = 2;
  cur_row = 3;
  platform::push_wheel(-1);
  run_mouse("wait 1\nwait 1\nwait 1\n");
  EXPECT_EQ(cur_line, 1);
}

}  // namespace
}  // namespace vellux
