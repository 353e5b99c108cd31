// The headless host: the script language, the order of reads, the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.hh"
#include "platform/host.hh"
#include "platform/hosts/headless/host.hh"
#include "platform/input.hh"
#include "support/test_support.hh"

namespace vellux::platform {
namespace {

// Parses a script under the name s.txt, which is the file name the expected messages begin with.
// The message is returned if no host could be made, and an empty string if one could. The host is
// dropped on return, so no step of the script is run here.
std::string script_error(const std::string& text) {
  std::string error;
  auto host = make_script_host(text, "s.txt", error);
  return host ? "" : error;
}

TEST(Headless, ScriptErrorsNameTheLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"key a\njump 3\n", "s.txt:2: unknown command 'jump'"},
      {"# comment\n\nkey hyper+q\n", "s.txt:3: unknown key 'hyper+q'"},
      {"key\n", "s.txt:1: key needs at least one key name"},
      {"mouse 640 0 1\n", "s.txt:1: mouse needs X (0..639) Y (0..479) BUTTONS (0..3) [shift|ctrl|alt]"},
      {"mouse 1 2 4\n", "s.txt:1: mouse needs X (0..639) Y (0..479) BUTTONS (0..3) [shift|ctrl|alt]"},
      {"click 1 2 middle\n", "s.txt:1: click needs X Y left|right [shift|ctrl|alt]"},
      {"drag 1 2 3\n", "s.txt:1: drag needs X1 Y1 X2 Y2"},
      {"wait soon\n", "s.txt:1: wait needs a number of ticks"},
      {"altnum 256\n", "s.txt:1: altnum needs a code 1..255"},
      {"shot\n", "s.txt:1: shot needs one file name"},
  };
  // The line number in a message counts comments and blank lines too: the bad key after "#
  // comment" and an empty line is reported at s.txt:3.
  for (const Case& c : cases) EXPECT_EQ(script_error(c.script), c.error) << c.script;
  // The accepted forms go through in one script: several keys after one key command, a raw hex
  // code, modifiers after the buttons, a wait of 0, and an indented comment that ends in a
  // carriage return and a line feed.
  EXPECT_EQ(script_error("key a b ctrl+f3 0x1e61\ntype hello, world\naltnum 130\nclick 5 5 right ctrl\n"
                         "drag 1 2 3 4\nwait 0\nmouse 1 2 3 alt\n  # indented comment\r\n"),
            "");
}

// Counts the calls of the state writer, so that a test can tell between two key reads whether the
// script's state step has been taken. Tests set it to 0 before they read.
int states_written = 0;
std::string count_state() {
  ++states_written;
  return "{}";
}

// The state step stands between two keys. The read that returns a leaves it pending, and the next
// read takes it on its way to b, so the count goes from 0 to 1 between the two reads.
TEST(Headless, AStepIsTakenOnlyWhenTheInputBeforeItWasUsed) {
  test::fresh_editor("key a\nstate " VELLUX_TEST_TMP "/h.json\nkey b\ntype é\naltnum 7\n");
  set_state_writer(count_state);
  states_written = 0;
  EXPECT_EQ(read_key_nowait(), 0x1E61);
  EXPECT_EQ(states_written, 0);  // the state is taken after the key was handled
  EXPECT_EQ(read_key_nowait(), 0x3062);
  EXPECT_EQ(states_written, 1);
  EXPECT_EQ(read_key(), 0x0082);  // é has no key of its own: scan code 0
  EXPECT_EQ(read_key(), 0x0007);
  EXPECT_THROW(read_key_nowait(), test::ProgramExit);  // the script is used up
}

// The script's "wait 3" is spent by the mouse readings themselves. The four readings that see the
// button down take three ticks in all, and the reading after them goes on to the release at (11,
// 21).
TEST(Headless, AHeldButtonRecursAtEveryReadingOfAWait) {
  test::fresh_editor("mouse 10 20 1 shift\nwait 3\nmouse 11 21 0\n");
  const int64_t start = timer_ticks();
  read_key_nowait();  // takes the mouse move
  MouseReading m = read_mouse();
  EXPECT_EQ(m.x, 10);
  EXPECT_EQ(m.y, 20);
  EXPECT_EQ(m.buttons, 1);
  EXPECT_TRUE(m.shift & flag_left_shift);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(read_mouse().buttons, 1) << i;
  EXPECT_EQ(timer_ticks() - start, 3);
  m = read_mouse();
  EXPECT_EQ(m.buttons, 0);
  EXPECT_EQ(m.x, 11);
  EXPECT_EQ(read_mouse().buttons, 0);  // nothing held: reading again does not wait
}

TEST(Headless, VirtualClock) {
  setenv("VELLUX_CLOCK", "2002-12-21T23:59:58", 1);
  test::fresh_editor("key a\n");
  unsetenv("VELLUX_CLOCK");
  DateTime t = date_time_now();
  EXPECT_EQ(t.year, 2002);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 21);
  EXPECT_EQ(t.weekday, 6);
  EXPECT_EQ(t.second, 58);
  wait_ticks(37);  // a little over two seconds
  t = date_time_now();
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.weekday, 0);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
}

// The form is strict: a day the month does not have, a space in place of the T, hour 24 and a
// trailing Z are all refused.
TEST(Headless, ClockStartMustBeADate) {
  DateTime t{};
  EXPECT_TRUE(parse_clock_start("2001-01-05T09:05:03", t));
  EXPECT_EQ(t.hour, 9);
  for (const char* bad : {"2002-02-30T00:00:00", "2002-12-21 10:00:00", "2002-12-21T24:00:00", "soon",
                          "2002-12-21T10:00:00Z"})
    EXPECT_FALSE(parse_clock_start(bad, t)) << bad;
}

}  // namespace
}  // namespace vellux::platform
