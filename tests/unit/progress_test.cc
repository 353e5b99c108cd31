// The progress window: its geometry and colours, the bar, the percentage,
// "Completed" with its wait, and no redraw for an unchanged percentage.
#include <gtest/gtest.h>

#include "files/files.hh"
#include "platform/clock.hh"
#include "platform/screen.hh"
#include "support/test_support.hh"

namespace vellux {
namespace {

TEST(Progress, TwoLinesAreCentredInTheirFrame) {
  test::fresh_editor();
  progress_text = " Reading ... |f.txt ";
  progress_percent = 0;
  show_progress();
  EXPECT_TRUE(progress_shown);
  // 82 pixels high: x 120..520, y 199..281.
  EXPECT_EQ(test::pixel(120, 199), 7);
  EXPECT_EQ(test::pixel(520, 281), 7);
  EXPECT_NE(test::pixel(119, 199), 7);
  EXPECT_NE(test::pixel(120, 282), 7);
  EXPECT_EQ(test::pixel(123, 202), 8);  // the bevel: dark above and left
  EXPECT_EQ(test::pixel(123, 250), 8);
  EXPECT_EQ(test::pixel(517, 250), 15);  // light right and below
  EXPECT_EQ(test::pixel(300, 278), 15);
  EXPECT_EQ(test::pixel(131, 250), 8);  // the trough
  EXPECT_EQ(test::pixel(506, 270), 8);
  EXPECT_EQ(test::pixel(132, 251), 9);  // a bar of no width is one pixel wide
  EXPECT_EQ(test::pixel(133, 251), 8);
  EXPECT_EQ(test::text_at(320 - 4 * 13, 226, 13, 4), " Reading ... ");
  EXPECT_EQ(test::text_at(320 - 4 * 6, 242, 6, 1), "f.txt ");
  EXPECT_EQ(test::text_at(312, 267, 2, 1), "0%");
  EXPECT_EQ(test::pixel(312, 252), 8);  // the percentage's own background

  progress_percent = 50;
  show_progress();
  EXPECT_EQ(test::pixel(132 + 186, 269), 9);  // 373 * 50 / 100 = 186
  EXPECT_EQ(test::pixel(132 + 187, 269), 8);
  EXPECT_EQ(test::text_at(308, 267, 3, 1), "50%");
}

TEST(Progress, OneLineMakesALowerWindowAndCompletedWaitsASecond) {
  test::fresh_editor();
  progress_text = "Sorting";
  progress_percent = 10;
  show_progress();
  EXPECT_EQ(test::pixel(120, 207), 7);  // 66 pixels high: y 207..273
  EXPECT_NE(test::pixel(120, 206), 7);
  EXPECT_EQ(test::text_at(320 - 4 * 7, 234, 7, 4), "Sorting");
  const int64_t before = platform::timer_ticks();
  progress_percent = 100;
  show_progress();
  EXPECT_NEAR(platform::timer_ticks() - before, 18, 1);
  EXPECT_EQ(test::text_at(284, 259, 9, 1), "Completed");
  EXPECT_EQ(test::pixel(132 + 373, 261), 9);  // the full bar
  EXPECT_FALSE(progress_shown);
}

TEST(Progress, AnUnchangedPercentageDrawsNothing) {
  test::fresh_editor();
  progress_text = "a|b";
  progress_percent = 5;
  show_progress();
  platform::set_foreground(3);
  platform::fill_rect(130, 240, 510, 275);  // paint over the bar
  const auto painted = test::screen_pixels();
  show_progress();
  EXPECT_EQ(test::screen_pixels(), painted);
  progress_percent = 6;
  show_progress();
  EXPECT_NE(test::screen_pixels(), painted);
}

}  // namespace
}  // namespace vellux
