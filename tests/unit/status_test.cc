// The status line on the bar's pixels, the clock on the strip under the bar,
// the date text and the current directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/startup.hh"
#include "edit/modes.hh"
#include "edit/mouse.hh"
#include "platform/events.hh"
#include "platform/input_feed.hh"
#include "print/layout.hh"
#include "screen/status.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using test::pixel;
using test::text_at;

// Checks the right end of the bar by reading characters back from the screen's pixels, so a wrong
// position or colour fails as surely as a wrong digit. The drawing tests start from a fresh
// editor, because the cursor, mode and mouse they set are shared globals. The clock tests also fix
// the virtual clock and feed a script of mouse steps. They save pictures while the button is down,
// since the status line is back by the time the call returns.
constexpr int blue = 1, red = 4, white = 15;

// A fresh editor whose virtual clock starts at `start` (YYYY-MM-DDTHH:MM:SS).
void fresh_editor_at(const std::string& start, const std::string& script = "") {
  // The variable has to be set before the editor starts, and is removed afterwards so that later
  // editors don't start at this time.
  setenv("VELLUX_CLOCK", start.c_str(), 1);
  test::fresh_editor(script);
  unsetenv("VELLUX_CLOCK");
}

TEST(StatusLine, LabelsAndNumbersInBothForms) {
  struct Case {
    bool text_mode;
    int32_t line, col;
    std::string page, page_line, number;  // page and line in the page, or the line
  } cases[] = {
      {false, 1234, 7, "", "", "1234"},
      {false, 1, 1, "", "", "1"},
      {false, 4390, 80, "", "", "4390"},
      {true, 1, 5, "1", "1", ""},
      {true, 60, 5, "1", "60", ""},
      {true, 61, 5, "2", "1", ""},
      {true, 121, 79, "3", "1", ""},
  };
  for (const Case& c : cases) {
    test::fresh_editor();
    text_mode = c.text_mode;
    cur_line = c.line;
    cur_col = c.col;
    draw_status_line();
    const std::string where = std::to_string(c.line) + (c.text_mode ? " text mode" : "");
    // 26 cells of 8 pixels run from 432 to the screen's edge at 640. Reading in red sees the white
    // numbers as blanks.
    EXPECT_EQ(text_at(432, 18, 26, red), c.text_mode ? "Page:     Line:    Col:   " : "      Line:        Col:   ")
        << where;
    EXPECT_EQ(pixel(432, 10), blue) << where;
    if (c.text_mode) {
      // Padding to the field's full width also proves the rest of it empty. A case's text must fit
      // its field, as the unsigned subtraction would wrap.
      EXPECT_EQ(text_at(476, 18, 4, white), c.page + std::string(4 - c.page.size(), ' ')) << where;
      EXPECT_EQ(text_at(556, 18, 3, white), c.page_line + std::string(3 - c.page_line.size(), ' ')) << where;
    } else {
      EXPECT_EQ(text_at(524, 18, 7, white), c.number + std::string(7 - c.number.size(), ' ')) << where;
    }
    const std::string col = std::to_string(c.col);
    EXPECT_EQ(text_at(620, 18, 2, white), col + std::string(2 - col.size(), ' ')) << where;
  }
}

TEST(StatusLine, ShorterNumbersLeaveNoTraceAndTheFormFollowsTheMode) {
  test::fresh_editor();
  cur_line = 100;
  cur_col = 12;
  draw_status_line();
  cur_line = 99;
  cur_col = 3;
  draw_status_line();
  EXPECT_EQ(text_at(524, 18, 3, white), "99 ");
  EXPECT_EQ(text_at(620, 18, 2, white), "3 ");
  text_mode = true;
  text_length = 10;
  draw_status_line();
  EXPECT_EQ(text_at(476, 18, 2, white), "10");  // page 10, line 9 of it
  EXPECT_EQ(text_at(556, 18, 2, white), "9 ");
  EXPECT_EQ(text_at(520, 18, 4, white), "    ");  // the line number of the other form is gone
}

TEST(DateText, WeekdayMonthDayAndYear) {
  struct Case {
    const char* clock;
    const char* date;
  } cases[] = {
      {"2002-12-21T10:00:00", "Sat, Dec 21/02"},
      {"2001-01-05T09:05:03", "Fri, Jan 5/01"},
      {"2000-02-29T00:00:00", "Tue, Feb 29/00"},
      {"2010-10-10T23:59:59", "Sun, Oct 10/10"},
      {"1999-12-31T12:00:00", "Fri, Dec 31/99"},
  };
  for (const Case& c : cases) {
    fresh_editor_at(c.clock);
    EXPECT_EQ(make_date_text(), c.date) << c.clock;
    EXPECT_EQ(date_text, c.date) << c.clock;  // built at start
  }
}

// The date is taken as given: 8 characters of time, 3 spaces and 13 of date make 24, so two blanks
// follow.
TEST(Clock, TimeThreeSpacesAndTheDateInTwentySixCharacters) {
  // Blanks fill the text up to 26 characters; a longer one is cut.
  EXPECT_EQ(clock_text({2001, 1, 5, 5, 9, 5, 3}, "Fri, Jan 5/01"), "09:05:03   Fri, Jan 5/01  ");
  EXPECT_EQ(clock_text({2002, 12, 21, 6, 23, 59, 0}, "Sat, Dec 21/02"), "23:59:00   Sat, Dec 21/02 ");
  EXPECT_EQ(clock_text({2002, 12, 21, 6, 0, 0, 0}, "a date far too long"), "00:00:00   a date far too ");
}

TEST(Clock, SecondsRunWhileTheButtonIsHeldAndTheDateStaysThatOfTheStart) {
  // The wait carries the clock 3 seconds on, past midnight; the last step releases the button,
  // which ends the clock.
  fresh_editor_at("2001-01-05T23:59:58",
                  std::string(test::capture_step) + "wait 60\n" + test::capture_step + "mouse 100 25 0\n");
  test::start_capturing();
  platform::set_mouse({100, 25, 1, 0});
  show_clock();
  // Read before any capture is shown, because show_capture replaces the pixels that text_at reads.
  EXPECT_EQ(text_at(480, 18, 5, red), "Line:");  // the status line again after the release
  ASSERT_EQ(test::captures().size(), 2u);
  test::show_capture(0);
  EXPECT_EQ(text_at(432, 18, 26, white), "23:59:58   Fri, Jan 5/01  ");
  test::show_capture(1);
  EXPECT_EQ(text_at(432, 18, 26, white), "00:00:01   Fri, Jan 5/01  ");
  EXPECT_EQ(platform::mouse_state().buttons, 0);
}

// The strip runs from y 19 to 31, and both buttons together (3) don't count.
TEST(Clock, ShownByEitherButtonOnTheStripUnderTheBar) {
  struct Case {
    int x, y, buttons;
    bool clock;
  } cases[] = {
      {100, 25, 1, true}, {100, 25, 2, true}, {100, 19, 1, true}, {100, 31, 2, true},
      {20, 19, 1, true},  // under the File title, but below the titles' row
      {100, 32, 2, false}, {100, 25, 3, false},
  };
  for (const Case& c : cases) {
    const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
    fresh_editor_at("2001-01-05T09:05:03", "mouse " + at + " " + std::to_string(c.buttons) + "\n" +
                                               test::capture_step + "mouse " + at + " 0\n");
    test::start_capturing();
    platform::set_event_handlers(nullptr, nullptr, mouse_button_handler);
    platform::poll_event();
    EXPECT_EQ(text_at(480, 18, 5, red), "Line:") << at;  // the status line is back
    // Without a clock there may be no capture, so emptiness is tested before the first is loaded.
    const bool shown = !test::captures().empty() &&
                       (test::show_capture(0), text_at(432, 18, 8, white) == "09:05:03");
    EXPECT_EQ(shown, c.clock) << at << " buttons " << c.buttons;
  }
}

TEST(CurrentDirectory, EndsWithOneSlash) {
  test::fresh_editor();
  const auto old = std::filesystem::current_path();
  const auto dir = std::filesystem::path(VELLUX_TEST_TMP) / "work dir";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The expected path is asked of the system again, so a symbolic link in the directory's name
  // can't cause a mismatch.
  EXPECT_EQ(current_directory_text(), std::filesystem::current_path().string() + "/");
  std::filesystem::current_path("/");
  EXPECT_EQ(current_directory_text(), "/");
  // The current directory belongs to the whole process, so it is put back for later tests.
  std::filesystem::current_path(old);
}

}  // namespace
}  // namespace vellux
