// The frames of the platform's elements: which colour a bevel's corners take,
// and the dotted outline that the drag draws twice in exclusive-or to take it
// away again, whatever its shape.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/screen.hh"
#include "platform/ui/frame.hh"

namespace vellux::platform {
namespace {

TEST(Frame, BevelGivesTheTopRightAndBottomLeftCornersToItsSecondColour) {
  set_video_mode(mode_graphics);
  set_write_mode(WriteMode::replace);
  draw_bevel({10, 20, 30, 40}, 15, 8);
  EXPECT_EQ(get_pixel(10, 20), 15);
  EXPECT_EQ(get_pixel(20, 20), 15);
  EXPECT_EQ(get_pixel(10, 30), 15);
  EXPECT_EQ(get_pixel(30, 20), 8);
  EXPECT_EQ(get_pixel(10, 40), 8);
  EXPECT_EQ(get_pixel(30, 40), 8);
  EXPECT_EQ(get_pixel(20, 30), 0);  // inside: untouched
}

TEST(Frame, DottedOutlineDrawnTwiceInExclusiveOrLeavesNoTrace) {
  const Rect shapes[] = {{10, 10, 20, 16}, {10, 10, 20, 10}, {10, 10, 10, 16}, {10, 10, 10, 10}, {11, 10, 11, 10}};
  for (const Rect& r : shapes) {
    set_video_mode(mode_graphics);
    for (int x = 0; x < 40; ++x) put_pixel(x, 12, 5);  // something under it
    uint8_t before[screen_height][screen_width];
    std::memcpy(before, screen.pixels, sizeof before);
    set_write_mode(WriteMode::exclusive_or);
    draw_dotted_outline(r, 15);
    const bool drawn = std::memcmp(before, screen.pixels, sizeof before) != 0;
    draw_dotted_outline(r, 15);
    set_write_mode(WriteMode::replace);
    const bool odd_dot = r == Rect{11, 10, 11, 10};  // its one pixel has x + y odd
    EXPECT_EQ(drawn, !odd_dot) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
    EXPECT_EQ(std::memcmp(before, screen.pixels, sizeof before), 0) << r.x1 << "," << r.y1 << " " << r.x2 << "," << r.y2;
  }
}

}  // namespace
}  // namespace vellux::platform
