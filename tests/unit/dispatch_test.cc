// The menu table, the command table, the dispatcher's common ending and the
// quit question.
#include <gtest/gtest.h>

#include "core/dispatch.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "edit/modes.hh"
#include "platform/console.hh"
#include "platform/keys.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

// An entry's position matters as much as its text: the index is the code the dispatcher gets for
// the item, so " <_R>ead" at 1 and " <_Q>uit" at 54 must agree with the numbers in the command
// table test. The titles, separators and empty ends of each menu take up indexes as well, and an
// item added in the middle moves the code of every later one.
TEST(MenuTable, DefinitionReadsIntoTheEntriesAsWritten) {
  test::fresh_editor();
  // The definition fills indexes 0 to 56, so 58 lies in the unused tail. The stale text goes away
  // only if read_menu clears what it does not fill.
  menu_entries[58] = "left over";
  read_menu();
  const std::vector<std::string> expected = {
      " File ", " <_R>ead", " <_W>rite", "~~", " <_T>ext mode", " <_Ins>ert", "~~", " E<_X>it", "",
      " Block ", " _Begin       <F2>", " _End         <F3>", " _Copy Buffer <F4>",
      " Pas_Te       <F5>", " _Write       <F6>", " _Sort        <F7>", " _Print       <F8>",
      " _Align       <F9>", " _Unmark      <F10>", "~~", " <_D>elete", "",
      " Text ", " <_L>ayout", " <_P>rint", " <_C>entre", " Case Flip <~_X>", " <~_K>lear",
      " <_S>tatus", "",
      " Tools ", " <_G>oto", " <_F>ind", " Replac<_E>", " <_U>ndo", " <~_C>ursor Speed",
      " <_K>olor Flip", " E<_O>L Toggle", "",
      " Utilities ", " _Free Space", " _Copy File(s)", " _Kill File(s)", " Re_Name File",
      " _Make Folder", " _Remove Folder", " _Directory [Change]", "",
      " Help ", " <_H>idden Cmds", " <~_D>OS Cmd Line", "~", " <_A>bout", "~~", " <_Q>uit", "", ""};
  // Checked with ASSERT because both loops index up to 60 and would read past the end of a shorter
  // table.
  ASSERT_EQ(menu_entries.size(), 61u);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(menu_entries[i], expected[i]) << "entry " << i;
  // Covers 57 to 60; the closing mark of the definition must not turn up as an entry.
  for (size_t i = expected.size(); i < 61; ++i) EXPECT_EQ(menu_entries[i], "") << "entry " << i;  // "***" too
}

TEST(MenuTable, ItemsAreSplitAtCommasAndLineEnds) {
  // Blanks around an item are kept, a quoted empty item becomes an empty string, and a line end
  // separates like a comma. The last line end adds no eighth item.
  EXPECT_EQ(menu_items(" a , b,\"\"\n~~,\"\",\"\"\n***\n"),
            (std::vector<std::string>{" a ", " b", "", "~~", "", "", "***"}));
  // Nothing between two commas still counts as an item; dropping it would shift every index behind
  // it.
  EXPECT_EQ(menu_items("x,,y\n"), (std::vector<std::string>{"x", "", "y"}));
}

// Two kinds of code share one table. Small decimal numbers are menu indexes; the hexadecimal ones
// are keys with the scan code in the high byte and the character in the low one, so 0x1312 is scan
// code 0x13 with character 0x12, Ctrl+R. A command on both the menu and a key needs both codes in
// its row.
TEST(CommandTable, EveryCodeReachesItsCommand) {
  struct Row {
    std::vector<int32_t> codes;
    Command command;
  } rows[] = {
      {{1, 0x1312}, Command::read},
      {{2, 0x1117}, Command::write},
      {{4, 0x1414}, Command::text_mode_switch},
      {{5, 0x5200}, Command::insert_switch},
      {{7, 54, 0x011B, 0x1011, 0x2D18}, Command::quit},
      {{10, 0x3C00}, Command::begin_block},
      {{11, 0x3D00}, Command::end_block},
      {{12, 0x3E00}, Command::copy_block},
      {{13, 0x3F00}, Command::paste},
      {{14, 0x4000}, Command::block_write},
      {{15, 0x4100}, Command::sort},
      {{16, 0x4200}, Command::print_block},
      {{17, 0x4300}, Command::align},
      {{18, 0x4400}, Command::unmark},
      {{20, 0x2004}, Command::delete_block},
      {{23, 0x260C}, Command::layout},
      {{24, 0x1910}, Command::print_text},
      {{25, 0x2E03}, Command::centre},
      {{26, 0x2D00}, Command::case_flip},
      {{27, 0x2500}, Command::klear},
      {{28, 0x1F13}, Command::status},
      {{31, 0x2207}, Command::goto_page_or_line},
      {{32, 0x2106}, Command::find},
      {{33, 0x1205}, Command::replace},
      {{34, 0x1615}, Command::undo},
      {{35, 0x2E00}, Command::cursor_speed},
      {{36, 0x250B}, Command::kolor_flip},
      {{37, 0x180F}, Command::eol_toggle},
      {{40}, Command::free_space},
      {{41}, Command::copy_files},
      {{42}, Command::kill_files},
      {{43}, Command::rename_file},
      {{44}, Command::make_folder},
      {{45}, Command::remove_folder},
      {{46}, Command::change_directory},
      {{49, 0x2308}, Command::hidden_commands},
      {{50, 0x2000}, Command::dos_shell},
      {{52, 0x1E01}, Command::about},
      {{0x1C0D}, Command::enter},
      {{0x4800}, Command::cursor_up},
      {{0x5000}, Command::cursor_down},
      {{0x4B00}, Command::cursor_left},
      {{0x4D00}, Command::cursor_right},
      {{0x4900}, Command::page_up},
      {{0x5100}, Command::page_down},
      {{0x7300}, Command::line_start},
      {{0x7400}, Command::line_end},
      {{0x8400}, Command::word_left},
      {{0x7600}, Command::word_right},
      {{0x4700}, Command::text_start},
      {{0x4F00}, Command::text_end},
      {{0x7700}, Command::screen_top},
      {{0x7500}, Command::screen_bottom},
      {{0x0E08}, Command::backspace},
      {{0x0E7F}, Command::split_line},
      {{0x0F09}, Command::tab},
      {{0x0F00}, Command::shift_tab},
      {{0x5300}, Command::del},
      {{0x1200}, Command::emphasis_marker},
      {{0x1600}, Command::underline_marker},
      {{0x1700}, Command::italics_marker},
      {{0x2100}, Command::formfeed},
      // What no list claims is typed: letters, Ctrl+B, F1, the menu's titles,
      // ends and separators, codes typed through the numeric keypad.
      {{0x1E61, 0x3002, 0x3B00, 0x5E01, 0x6701, 0x7200, 0, 3, 6, 8, 9, 19, 21, 22, 29, 30, 38, 39, 47,
        48, 51, 53, 55, 56, 57, 60, 128, 255},
       Command::type},
  };
  for (const Row& row : rows)
    for (int32_t code : row.codes)
      EXPECT_EQ(command_for_code(code), row.command) << std::hex << "code 0x" << code;
  // The marks lie 0x100 apart: k = 1 gives 0x5E00 and 0x6800, k = 10 gives 0x6700 and 0x7100. The
  // row of typed codes above holds 0x5E01, 0x6701 and 0x7200, which are near these ranges but must
  // not match.
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(command_for_code(0x5E00 + (k - 1) * 0x100), Command::set_mark) << k;
    EXPECT_EQ(command_for_code(0x6800 + (k - 1) * 0x100), Command::go_to_mark) << k;
  }
}

// Normally the low byte is typed, so 0x1E61 gives 0x61. The marker keys and the formfeed have a
// low byte of 0 and get their character from the command instead, as 0x1200 gives 240.
TEST(Dispatcher, CodesThatNoCommandClaimsTypeTheirAsciiPart) {
  test::fresh_editor("key enter\n");  // the formfeed on a line with text is refused by an alert
  struct Case {
    int32_t code, typed;
  } cases[] = {
      {0x1E61, 0x61}, {0x3002, 2}, {0x3B00, 0}, {0x0082, 0x82}, {0x00FF, 0xFF},
      {0x1200, 240},  {0x1600, 230}, {0x1700, 247}, {0x2100, 12}, {0x3920, 32},
  };
  // The cases share one editor and their order counts: the characters typed by the earlier ones
  // are what the formfeed finds on the line.
  for (const Case& c : cases) {
    on_key(c.code);
    EXPECT_EQ(typed_char, c.typed) << std::hex << c.code;
  }
  test::set_script("key a\n");  // Read asks Clear or Merge of the typed text: Abort
  on_key(0x1E01 & 0xFF);  // code 1 has no scan part: menu item 1, Read, types nothing
  // The last case left 32 here, so 0 shows that on_key resets the value even when the code types
  // nothing.
  EXPECT_EQ(typed_char, 0);
}

TEST(Dispatcher, MenuIndexCodesFromTheKeypadRunTheMenuCommand) {
  test::fresh_editor();
  // Without a scan part 7 is looked up as a menu index, not typed as a control character.
  test::press("0x0007");  // the character code 7 is Exit
  EXPECT_TRUE(quit_flag);
}

// Whatever ran, the ending has to hold the column at 79, take the cursor line as the new undo
// line, place the console cursor and redraw the line and column numbers. The setup puts the column
// and the undo line wrong beforehand, so a command that skips the ending fails.
TEST(Dispatcher, CommonEndingAfterEveryKindOfCommand) {
  // A menu command with a panel, key commands, a key no command claims, and
  // Quit answered with Abort; the cursor starts beyond column 79.
  struct Case {
    const char* name;
    const char* script;
    void (*run)();
    bool moves_cursor;
  } cases[] = {
      {"about box by menu", "key space\n", [] { on_menu_item(52); }, false},
      {"unmark key with nothing marked", "key enter\n", [] { test::press("f10"); }, false},
      {"unclaimed key", "", [] { test::press("ctrl+b"); }, false},
      {"quit, then abort", "key a\n", [] { test::press("esc"); }, false},
      {"cursor key", "", [] { test::press("up"); }, true},
  };
  for (const Case& c : cases) {
    test::fresh_editor(c.script);
    // The middle line is full, so column 79 is still on its text after the column is held back.
    test::set_text({"first line", std::string(79, 'x'), "third"});
    cur_line = 2;
    cur_row = 4;
    cur_col = 85;
    // Equal to none of the three lines, so the old value cannot pass for a refreshed one.
    undo_line = "stale";
    c.run();
    if (!c.moves_cursor) {
      EXPECT_EQ(cur_line, 2) << c.name;
      EXPECT_EQ(cur_col, 79) << c.name;
    }
    EXPECT_LE(cur_col, 79) << c.name;
    EXPECT_EQ(undo_line, text_lines.get(cur_line)) << c.name;
    EXPECT_EQ(platform::console_row(), cur_row) << c.name;
    EXPECT_EQ(platform::console_column(), cur_col) << c.name;
    const std::string line = std::to_string(cur_line), col = std::to_string(cur_col);
    // Read back from the drawn pixels, as many characters as the number has digits; this proves
    // the number was painted and not merely stored.
    EXPECT_EQ(test::text_at(524, 18, static_cast<int>(line.size()), 15), line) << c.name;
    EXPECT_EQ(test::text_at(620, 18, static_cast<int>(col.size()), 15), col) << c.name;
    EXPECT_FALSE(quit_flag) << c.name;
  }
}

TEST(Quit, OneEmptyLineEndsAtOnceWithoutTheQuestion) {
  test::fresh_editor();
  test::set_text({""});
  // Called directly, so the flag comes from the command itself and not from the key handler.
  quit_command();
  EXPECT_TRUE(quit_flag);
  EXPECT_TRUE(test::events("alert").empty());

  // One line that holds something is a text: the question comes.
  test::fresh_editor("key a\n");
  test::set_text({"some text on the only line"});
  quit_command();
  EXPECT_FALSE(quit_flag);
  ASSERT_EQ(test::events("alert").size(), 1u);
}

TEST(Quit, MoreLinesAskAndAbortGoesOnUnchanged) {
  test::fresh_editor("key a\n");
  test::set_text({"one", "two"});
  cur_line = 2;
  cur_row = 4;
  cur_col = 3;
  test::press("esc");
  EXPECT_FALSE(quit_flag);
  EXPECT_EQ(test::text(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(cur_line, 2);
  EXPECT_EQ(cur_col, 3);
  EXPECT_EQ(test::events("tone").size(), 3u);  // the attention signal before the question
  auto alerts = test::events("alert");
  // Has to stop the test when there is no alert, since alerts[0] is read next.
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Data in memory! Quit ...   ");
  EXPECT_EQ(alerts[0]["buttons"], "/w _Save|_No save|_Abort");
  EXPECT_EQ(alerts[0]["icon"], 1);
  EXPECT_EQ(alerts[0]["default"], 1);
  // Buttons count from 1 in their written order: the scripted "a" picks _Abort, the third,
  // although the default is the first, _Save.
  EXPECT_EQ(alerts[0]["choice"], 3);
}

TEST(Quit, NoSaveEndsAndEveryQuitCodeAsks) {
  for (const char* key : {"esc", "ctrl+q", "ctrl+x"}) {
    // The "n" answers _No save. Each key needs its own fresh editor, because a flag still set from
    // the round before would let a key that does nothing pass.
    test::fresh_editor("key n\n");
    test::set_text({"one", "two"});
    test::press(key);
    EXPECT_TRUE(quit_flag) << key;
    EXPECT_EQ(test::events("alert").size(), 1u) << key;
  }
  // Exit in the File menu and Quit in the Help menu are separate entries for one command, and both
  // must ask exactly once.
  for (int item : {7, 54}) {
    test::fresh_editor("key n\n");
    test::set_text({"one", "two"});
    on_menu_item(item);
    EXPECT_TRUE(quit_flag) << item;
    EXPECT_EQ(test::events("alert").size(), 1u) << item;
  }
}

}  // namespace
}  // namespace vellux
