// The platform's alert box: buttons, keys, the default, the screen put back.
#include <gtest/gtest.h>

#include "platform/screen.hh"
#include "platform/ui/alert.hh"
#include "screen/alerts.hh"
#include "support/test_support.hh"

namespace vellux::platform {
namespace {

TEST(Alert, ButtonListsLoseTheirHintsAndMarkTheirKeys) {
  // The "/w " in front of the first label is dropped, and an underscore marks the character after
  // it as the hot key.
  auto b = parse_alert_buttons("/w _Save|_No save|_Abort");
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].label, "Save");
  EXPECT_EQ(b[0].hot_key, 'S');
  EXPECT_EQ(b[1].label, "No save");
  EXPECT_EQ(b[1].hot_key, 'N');
  EXPECT_EQ(b[2].hot_position, 0);
  b = parse_alert_buttons("E_xit|OK!");
  EXPECT_EQ(b[0].label, "Exit");
  EXPECT_EQ(b[0].hot_key, 'x');
  // The position counts from 0 in the label without its underscore: in "Exit" the x is at 1.
  EXPECT_EQ(b[0].hot_position, 1);
  EXPECT_EQ(b[1].label, "OK!");
  EXPECT_EQ(b[1].hot_key, 0);
  // Empty pieces and trailing blanks are kept, so two bars in a row make an empty line.
  EXPECT_EQ(split_alert_lines("T||a|b "), (std::vector<std::string>{"T", "", "a", "b "}));
}

TEST(Alert, ChosenByHotKeyInEitherCaseOrEnter) {
  // In "esc x enter" neither Esc nor x chooses among three buttons, so Enter takes the default, 1.
  // In "ctrl+a z a" just the plain a counts.
  struct Case {
    const char* keys;
    int choice;
  } cases[] = {{"n", 2}, {"A", 3}, {"s", 1}, {"enter", 1}, {"esc x enter", 1}, {"ctrl+a z a", 3}};
  for (const Case& c : cases) {
    test::fresh_editor(std::string("key ") + c.keys + "\n");
    EXPECT_EQ(alert_box(1, "T||Data in memory! Quit ...   ", 1, "/w _Save|_No save|_Abort"), c.choice)
        << c.keys;
  }
}

TEST(Alert, EscChoosesTheOnlyButton) {
  test::fresh_editor("key esc\n");
  EXPECT_EQ(alert_box(3, "T||Nothing to Undo!", 1, "_Abort"), 1);
}

TEST(Alert, ScreenComesBackAndTheAlertIsLogged) {
  // The key picks button 1 while the default is 2, so a log that mixed up choice and default would
  // fail below.
  test::fresh_editor("key y\n");
  fill_rect(100, 100, 300, 300);
  const auto before = test::screen_pixels();
  EXPECT_EQ(vellux::show_alert(vellux::Sound::attention, 2, "||Sure? ", 2, "_Yes|_No"), 1);
  EXPECT_EQ(vellux::alert_choice, 1);
  EXPECT_EQ(test::screen_pixels(), before);
  EXPECT_EQ(test::events("tone").size(), 3u);
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Sure? ");
  EXPECT_EQ(alerts[0]["choice"], 1);
  EXPECT_EQ(alerts[0]["default"], 2);
}

}  // namespace
}  // namespace vellux::platform
