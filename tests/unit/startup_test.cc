// Start values of the globals, the memory sizing and the configuration file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "blocks/blocks.hh"
#include "core/menu.hh"
#include "core/startup.hh"
#include "edit/modes.hh"
#include "files/files.hh"
#include "platform/screen.hh"
#include "platform/ui/ui_colours.hh"
#include "print/layout.hh"
#include "screen/window.hh"
#include "search/search.hh"
#include "support/shared_scratch.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/settings.hh"

namespace vellux {
namespace {

// Checks what the editor holds after a start: its globals, the line buffer sized from a memory
// figure, and the utility directory read from toolpath.cfg. The globals outlive a single test, so
// the tests that read them call test::fresh_editor() first, then change the state or the
// environment and run initialise(), size_buffer() or read_configuration() again. The
// first_config_field() cases need no such preparation, since they compare a returned string. The
// configuration cases work on a real file in a scratch directory, because the file is looked up by
// a relative name.
TEST(Startup, InitialiseGivesEveryGlobalItsStartValue) {
  test::fresh_editor();
  // Disturb everything, then start again.
  text_width = 50;
  // Each flag gets the opposite of the value expected below, so one that initialise() left alone
  // would fail its check.
  insert_mode = text_mode = true;
  colour_flip = eol_shown = fanfold = false;
  nlq = pica = quit_flag = true;
  line_marks[3] = 40;
  match_count = 9;
  block_marked = true;
  block_begin = 2;
  find_text = "x";
  file_name = "a.txt";
  test::set_text({"a", "b"});
  initialise();

  EXPECT_EQ(title_text, "VELLUX v4.0");
  EXPECT_EQ(eol_marker, "\x7f");
  EXPECT_EQ(esc_char, "\x1b");
  EXPECT_EQ(crlf, "\r\n");
  EXPECT_EQ(formfeed_char, "\x0c");
  EXPECT_EQ(underline_mark, "\xe6");
  EXPECT_EQ(italic_mark, "\xf7");
  EXPECT_EQ(emphasis_mark, "\xf0");
  EXPECT_EQ(text_width, 0);
  EXPECT_EQ(top_margin, 2);
  EXPECT_EQ(text_length, 60);
  EXPECT_EQ(page_length, 66);
  EXPECT_EQ(left_margin, 8);
  EXPECT_EQ(print_page, 1);
  EXPECT_TRUE(clear_on_read);
  EXPECT_FALSE(progress_shown);
  EXPECT_FALSE(insert_mode);
  EXPECT_TRUE(eol_shown);
  EXPECT_TRUE(colour_flip);
  EXPECT_FALSE(text_mode);
  EXPECT_FALSE(quit_flag);
  EXPECT_FALSE(pica);
  EXPECT_FALSE(nlq);
  EXPECT_TRUE(fanfold);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(line_marks[k], 1) << k;
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(lines_used, 1);
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(cur_row, 3);
  EXPECT_EQ(match_count, 0);
  EXPECT_EQ(colour_white, 15);
  EXPECT_EQ(colour_black, 0);
  EXPECT_EQ(colour_red, 4);
  EXPECT_EQ(colour_yellow, 14);
  EXPECT_EQ(colour_dark_grey, 8);
  EXPECT_EQ(colour_blue, 1);
  EXPECT_EQ(colour_light_grey, 7);
  EXPECT_EQ(colour_light_blue, 9);
  EXPECT_EQ(msgbox_unit, 16);
  EXPECT_EQ(msgbox_width, 400);
  EXPECT_EQ(msgbox_pad, 20);
  EXPECT_EQ(char_height, 16);
  EXPECT_EQ(char_width, 8);
  EXPECT_EQ(date_text, "Sat, Jan 1/00");  // the headless clock's default start
  EXPECT_FALSE(file_dir.empty());
  EXPECT_EQ(file_dir.back(), '/');
  EXPECT_FALSE(paste_filled);
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 0);
  EXPECT_EQ(text_lines.get(1), "");
  EXPECT_EQ(repeat_delay, 1);
  EXPECT_EQ(repeat_rate, 1);
  EXPECT_EQ(menu_entries.size(), 61u);
  EXPECT_EQ(paste_lines.last_index(), 1);
  EXPECT_TRUE(find_text.empty());
  EXPECT_EQ(file_name, "");
  // The palette was saved from the standard VGA registers.
  EXPECT_EQ(saved_red[4], 42);
  // VGA palette registers hold 0 to 63 per component, so plain blue reads 42 and the green part of
  // yellow reads the full 63.
  EXPECT_EQ(saved_blue[1], 42);
  EXPECT_EQ(saved_green[14], 63);
}

TEST(Startup, InitialiseSetsTheColoursAndTheTypematicRate) {
  test::fresh_editor();
  initialise();
  using platform::ui_colour_table;
  // The numbers are the colour values checked in the previous test: entry 0 is yellow (14) on blue
  // (1).
  EXPECT_EQ(ui_colour_table[0].fg, 14);
  EXPECT_EQ(ui_colour_table[0].bg, 1);
  EXPECT_EQ(ui_colour_table[1].fg, 14);
  EXPECT_EQ(ui_colour_table[3].fg, 7);
  EXPECT_EQ(ui_colour_table[3].bg, 9);
  EXPECT_EQ(ui_colour_table[4].fg, 15);
  EXPECT_EQ(ui_colour_table[4].bg, 0);
  EXPECT_EQ(ui_colour_table[5].fg, 14);
  EXPECT_EQ(ui_colour_table[5].bg, 4);
  EXPECT_EQ(ui_colour_table[6].fg, 0);
  EXPECT_EQ(ui_colour_table[6].bg, 8);
  EXPECT_EQ(ui_colour_table[8].fg, 14);
  EXPECT_EQ(ui_colour_table[8].bg, 4);
  auto typematic = test::events("typematic");
  // Exactly one event may be recorded, and the ASSERT stops the test before typematic[0] is read
  // from an empty list.
  ASSERT_EQ(typematic.size(), 1u);
  EXPECT_EQ(typematic[0]["delay"], 0);
  EXPECT_EQ(typematic[0]["rate"], 0);
}

// The rows follow one line of quota per 82 bytes, rounded down. 400000 bytes give 4878 lines; nine
// tenths of that, rounded down, is 4390 for the text, and the remaining 488 are the reserve. The
// floor is a quota of 112 because it is the smallest whose nine tenths reach 100: 111 would give
// 99.
TEST(Startup, MemorySizingKeepsNinetyPercentForTheText) {
  struct Case {
    long long bytes;
    int32_t quota, max, reserve;
  } cases[] = {
      {400000, 4878, 4390, 488},
      {500000, 6097, 5487, 610},
      {2147483647LL, 26188824, 23569941, 2618883},
      {0, 112, 100, 12},     // the smallest buffer still holds 100 lines
      {8200, 112, 100, 12},  // a quota of 100 lines would leave 90
  };
  for (const Case& c : cases) {
    size_buffer(c.bytes);
    EXPECT_EQ(line_quota, c.quota) << c.bytes;
    EXPECT_EQ(max_lines, c.max) << c.bytes;
    EXPECT_EQ(reserve_lines, c.reserve) << c.bytes;
  }
}

TEST(Startup, MemoryFigureFromTheSetting) {
  test::fresh_editor("", 400000);
  EXPECT_EQ(max_lines, 4390);
  EXPECT_EQ(reserve_lines, 488);
  // Not a number, a number with trailing letters, empty, and negative. Just the floor of 100 lines
  // is required here, not a particular size.
  for (const char* bad : {"abc", "12abc", "", "-5"}) {
    setenv("VELLUX_MEMORY", bad, 1);
    initialise();  // must neither crash nor refuse to start
    EXPECT_GE(max_lines, 100) << bad;
  }
  // Too large for 64 bits. The result equals that of the 2147483647 row in the sizing test, so the
  // figure is limited instead of wrapping round.
  setenv("VELLUX_MEMORY", "99999999999999999999", 1);
  initialise();
  EXPECT_EQ(max_lines, 23569941);
  // The line buffer is resized along with the limit and has one index beyond max_lines.
  EXPECT_EQ(text_lines.last_index(), max_lines + 1);
}

// The field ends at a comma or a line end, CR included, but a comma inside quotes belongs to it
// and the quotes are dropped. Binary content gives an empty field, and 300 characters are cut to
// 256. The binary row passes its length of 9 because the string would otherwise stop at the first
// NUL, and its literal is split because the E would be read as another hex digit of \x7f.
TEST(Startup, FirstFieldOfTheConfiguration) {
  struct Case {
    std::string text, field;
  } cases[] = {
      {"/opt/vellux/utils/\n", "/opt/vellux/utils/"},
      {"/opt/utils/,second,third\n", "/opt/utils/"},
      {"/opt/utils/\r\nmore\n", "/opt/utils/"},
      {"\"/opt/a,b/\",x\n", "/opt/a,b/"},
      {"/no/line/end", "/no/line/end"},
      {"", ""},
      {"\n", ""},
      {std::string("\x7f" "ELF\x02\x01\x01\0\0", 9), ""},
      {std::string(300, 'd'), std::string(256, 'd')},
  };
  for (const Case& c : cases) EXPECT_EQ(first_config_field(c.text), c.field) << c.text;
}

// Runs each test with a scratch directory as the current directory, so that read_configuration()
// finds the toolpath.cfg written there, or none.
class ConfigurationFile : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    // One directory a test, which the ordinary user of UnreadableFileGivesTheDefault reaches too.
    scratch_ = std::make_unique<test::SharedScratch>();
    dir_ = scratch_->path();
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // Leaves the scratch directory before its owner is destroyed, so the process does not stay in a
  // directory that is being given up.
  void TearDown() override {
    std::filesystem::current_path(old_);
    scratch_.reset();
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are on file before the next read_configuration(). The std::string argument lets them include
  // NULs.
  void write(const std::string& bytes) { std::ofstream("toolpath.cfg", std::ios::binary) << bytes; }
  std::unique_ptr<test::SharedScratch> scratch_;
  std::filesystem::path dir_, old_;
};

TEST_F(ConfigurationFile, MissingEmptyDirectoryOrBinaryGivesTheDefault) {
  read_configuration();
  EXPECT_EQ(utility_dir, default_utility_dir);
  write("");
  read_configuration();
  EXPECT_EQ(utility_dir, default_utility_dir);
  write(std::string("\0\0\0\x01\x02", 5));
  read_configuration();
  EXPECT_EQ(utility_dir, default_utility_dir);
  // The regular file has to go first, since a directory cannot be created under a name already in
  // use.
  std::filesystem::remove("toolpath.cfg");
  std::filesystem::create_directory("toolpath.cfg");
  read_configuration();
  EXPECT_EQ(utility_dir, default_utility_dir);
}

TEST_F(ConfigurationFile, FirstFieldIsTheUtilityDirectory) {
  write("/usr/local/lib/vellux/,ignored\r\n");
  read_configuration();
  EXPECT_EQ(utility_dir, "/usr/local/lib/vellux/");
  EXPECT_EQ(config_name, "toolpath.cfg");
}

TEST_F(ConfigurationFile, UnreadableFileGivesTheDefault) {
  write("/somewhere/\n");
  chmod("toolpath.cfg", 0);
  // Root can read a file despite mode 0, so the read has to run as an ordinary user for the chmod
  // to matter. The comparison is made inside the callback, next to the read, and comes back as 0
  // for the default directory.
  int result = test::as_ordinary_user([] {
    read_configuration();
    return utility_dir == default_utility_dir ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace vellux
