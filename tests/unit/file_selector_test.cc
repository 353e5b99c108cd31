// The platform's file selector: the listing and its order, the keyboard and
// the mouse, typed names and paths, unreadable directories, and the screen
// put back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "files_fixture.hh"
#include "platform/hosts/headless/host.hh"
#include "platform/screen.hh"
#include "platform/ui/file_selector.hh"
#include "platform/ui/file_selector_view.hh"
#include "platform/ui/ui_colours.hh"
#include "support/test_support.hh"

namespace vellux::platform {
namespace {

namespace sel = selector;

// A directory with files in mixed case, a hidden file and two directories.
std::string make_tree() {
  const std::string dir = test::scratch();
  for (const char* f : {"b.txt", "A.txt", "c.TXT", ".hidden"}) test::put(dir + f, "x\r\n");
  std::filesystem::create_directory(dir + "sub");
  std::filesystem::create_directory(dir + ".git");
  test::put(dir + "sub/inner.txt", "y\r\n");
  return dir;
}

std::string choose(const std::string& script, const std::string& dir, const std::string& name = "") {
  test::fresh_editor(script);
  return file_selector("Choose", dir + "*.*", name);
}

// What the "state" lines of a script saw: the list rows and the message.
std::vector<std::string> seen;
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string look() {
  const int fg = ui_colour_table[3].fg;
  std::string s;
  for (int row = 0; row < sel::list_rows; ++row)
    s += trimmed(test::text_at(sel::list_text_x, sel::list_text_y + 16 * row + 15, 20, fg)) + "|";
  s += trimmed(test::text_at(sel::label_x, sel::message_baseline, 56, ui_colour_table[5].fg));
  seen.push_back(s);
  return "{}";
}

TEST(FileSelector, KeysMoveThroughTheSortedList) {
  const std::string dir = make_tree();
  struct Case {
    const char* script;
    const char* result;  // under dir
  } cases[] = {
      {"key tab down down enter", "A.txt"},  // "..", "sub", then the files case-blind
      {"key tab end enter", "c.TXT"},
      {"key tab end up enter", "b.txt"},
      {"key tab pgdn enter", "c.TXT"},
      {"key tab pgdn pgup down down enter", "A.txt"},
      {"key tab down enter down enter", "sub/inner.txt"},
      {"key tab backspace enter down down enter", "A.txt"},  // up and back in
      {"key alt+h tab down down down enter", ".hidden"},    // "..", ".git", "sub", ".hidden"
      {"key down down tab\ntype 2\nkey enter", "A.txt2"},    // a file chosen in the list fills the field
      {"key tab\ntype new.txt\nkey enter", "new.txt"},       // typing in the list starts a new name
  };
  for (const Case& c : cases) EXPECT_EQ(choose(std::string(c.script) + "\n", dir), dir + c.result) << c.script;
  EXPECT_EQ(choose("key esc\n", dir), "");
}

TEST(FileSelector, TheNameFieldTakesNamesPathsAndMasks) {
  const std::string dir = make_tree();
  setenv("HOME", (dir + "sub").c_str(), 1);
  struct Case {
    const char* script;
    const char* name;    // the default name
    std::string result;
  } cases[] = {
      {"key enter", "letter.txt", dir + "letter.txt"},
      {"key tab down down enter", "b.txt", dir + "c.TXT"},  // the default is selected in the list
      {"key left left backspace del enter", "abcd", dir + "ad"},
      {"type sub/inner.txt\nkey enter", "", dir + "sub/inner.txt"},
      {"type sub\nkey enter\ntype new.txt\nkey enter", "", dir + "sub/new.txt"},
      {"type ..\nkey enter\ntype z\nkey enter", "", std::filesystem::path(dir).parent_path().parent_path().string() + "/z"},
      {"type /somewhere/else.txt\nkey enter", "", "/somewhere/else.txt"},
      {"type ~/x.txt\nkey enter", "", dir + "sub/x.txt"},
      {"type *.TXT\nkey enter\nkey tab down down enter", "", dir + "c.TXT"},  // only c.TXT is left
      {"key enter esc", "", ""},  // an empty name keeps the selector open
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose(std::string(c.script) + "\n", dir, c.name), c.result) << c.script;
}

TEST(FileSelector, TheMouseSelectsOpensScrollsAndPressesButtons) {
  const std::string dir = make_tree();
  auto row = [](int r) { return std::to_string(sel::list_text_y + 16 * r + 8); };
  const std::string twice = "click 200 " + row(2) + " left\nclick 200 " + row(2) + " left\n";
  struct Case {
    std::string script;
    std::string result;
  } cases[] = {
      {twice, dir + "A.txt"},
      // Two clicks far apart in time are two single clicks: "sub" is not opened.
      {"click 200 " + row(1) + " left\nwait 20\nclick 200 " + row(1) + " left\n" + twice, dir + "A.txt"},
      {"click 200 " + row(1) + " left\nclick 200 " + row(1) + " left\nclick 200 " + row(1) +
           " left\nclick 200 " + row(1) + " left\n",
       dir + "sub/inner.txt"},
      {"click 300 126 left\nclick 200 390 left\n", dir + "letter.txt"},  // the field, then OK
      {"click 300 390 left\n", ""},                                       // Cancel
      {"click 400 390 left\nclick 200 " + row(3) + " left\nclick 200 " + row(3) + " left\n", dir + ".hidden"},
  };
  for (const Case& c : cases) EXPECT_EQ(choose(c.script, dir, "letter.txt"), c.result) << c.script;
}

TEST(FileSelector, LongListsScroll) {
  const std::string dir = test::scratch();
  for (int i = 0; i < 30; ++i) test::put(dir + "f" + std::string(i < 10 ? "0" : "") + std::to_string(i), "");
  const std::string row0 = "click 200 " + std::to_string(sel::list_text_y + 8) + " left\n";
  const std::string down_arrow = "click 538 " + std::to_string(sel::list_y2 - 9) + " left\n";
  std::string five;
  for (int i = 0; i < 5; ++i) five += down_arrow;
  EXPECT_EQ(choose(five + row0 + row0, dir), dir + "f04");
  EXPECT_EQ(choose("click 538 300 left\n" + row0 + row0, dir), dir + "f11");  // the trough pages
  // A held arrow goes on scrolling.
  const std::string held = "mouse 538 " + std::to_string(sel::list_y2 - 9) + " 1\nwait 20\nmouse 538 300 0\n";
  const std::string result = choose(held + row0 + row0, dir);
  EXPECT_GT(result, dir + "f04") << result;
}

TEST(FileSelector, ItListsInItsColoursAndPutsTheScreenBack) {
  const std::string dir = make_tree();
  test::fresh_editor("state /dev/null\nkey esc\n");
  set_state_writer(look);
  seen.clear();
  fill_rect(0, 0, 639, 479);
  const auto before = test::screen_pixels();
  EXPECT_EQ(file_selector("A title", dir + "*.*", ""), "");
  EXPECT_EQ(test::screen_pixels(), before);
  ASSERT_EQ(seen.size(), 1u);
  // Row 0 is the selected ".." (drawn the other way round).
  EXPECT_EQ(seen[0].substr(seen[0].find('|')), "|sub/|A.txt|b.txt|c.TXT||||||||");
  auto e = test::events("file_selector");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]["title"], "A title");
  EXPECT_EQ(e[0]["mask"], dir + "*.*");
  EXPECT_EQ(e[0]["default"], "");
  EXPECT_EQ(e[0]["result"], "");
}

TEST(FileSelector, TheColoursAreEntriesThreeAndFive) {
  test::fresh_editor("state /dev/null\nkey esc\n");
  static int title_colour, body_colour;
  set_state_writer([]() -> std::string {
    title_colour = test::pixel(sel::box_x1 + 5, sel::box_y1 + 5);
    body_colour = test::pixel(sel::box_x1 + 5, sel::box_y2 - 5);
    return "{}";
  });
  file_selector("T", make_tree() + "*.*", "");
  EXPECT_EQ(title_colour, ui_colour_table[5].bg);
  EXPECT_EQ(body_colour, ui_colour_table[3].bg);
}

// Run as an ordinary user: a directory that cannot be read.
std::string tree;
int unreadable_directory() {
  test::fresh_editor("state /dev/null\nkey tab enter\nkey enter\nstate /dev/null\nkey down enter\n");
  set_state_writer(look);
  seen.clear();
  const std::string result = file_selector("T", tree + "locked/*.*", "");
  if (result != tree + "z.txt") return 2;
  if (seen.size() != 2) return 3;
  const std::string message = "Cannot read " + tree + "locked/: Permission denied";
  // The message as far as the line shows it.
  auto shown = [&](const std::string& s) { return s.substr(s.rfind('|') + 1); };
  if (shown(seen[0]) != message.substr(0, 55) + (message.size() > 56 ? "\xaf" : message.substr(55)))
    return 4;
  if (shown(seen[1]) != shown(seen[0])) return 5;  // tried again from the parent: still open
  return 0;
}

TEST(FileSelector, AnUnreadableDirectoryIsSaidInsideAndTheSelectorStaysOpen) {
  const test::SharedScratch scratch;
  tree = scratch.path();
  std::filesystem::create_directory(tree + "locked");
  chmod((tree + "locked").c_str(), 0);
  test::put(tree + "z.txt", "");
  EXPECT_EQ(test::as_ordinary_user(unreadable_directory), 0);
}

}  // namespace
}  // namespace vellux::platform
