// Blocks: marking, the paste buffer with Copy and Paste, Delete, their
// refusals, and the block colours; each command run through the key handler
// with its questions answered by the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/blocks.hh"
#include "core/menu.hh"
#include "screen/window.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "tools/settings.hh"

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

// "line 1" .. "line n".
Lines numbered(int n) {
  Lines lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

void put_cursor(int32_t line) {
  cur_line = line;
  cur_row = std::min(line + 2, 30);
  cur_col = 1;
}

// The keys with the dialogs' answers; the log holds only what they did.
void run(const std::string& keys, const std::string& answers = "") {
  test::set_script(answers);
  test::clear_log();
  test::press(keys);
}

Lines paste_buffer() {
  Lines out;
  for (int32_t k = 1; k <= paste_count; ++k) out.emplace_back(paste_lines.view(k));
  return out;
}

nlohmann::json only_alert() {
  auto alerts = test::events("alert");
  EXPECT_EQ(alerts.size(), 1u);
  return alerts.empty() ? nlohmann::json() : alerts[0];
}

enum class Before { bell, attention };

// The one alert since the keys, in one line: the sound before it (the bell,
// or the attention signal's three tones), icon, default button, text and
// buttons.
std::string the_alert() {
  const nlohmann::json a = only_alert();
  if (a.is_null()) return "no alert";
  const size_t bells = test::events("bell").size(), tones = test::events("tone").size();
  const std::string sound = bells == 1 && tones == 0   ? "bell"
                            : bells == 0 && tones == 3 ? "attention"
                                                       : std::to_string(bells) + " bells, " + std::to_string(tones) + " tones";
  return sound + ", icon " + a["icon"].dump() + ", default " + a["default"].dump() + ", " + a["text"].dump() + ", " +
         a["buttons"].dump();
}

std::string alert(Before sound, int icon, int default_button, const std::string& text, const std::string& buttons) {
  return std::string(sound == Before::bell ? "bell" : "attention") + ", icon " + std::to_string(icon) +
         ", default " + std::to_string(default_button) + ", " + nlohmann::json("VELLUX v4.0" + text).dump() + ", " +
         nlohmann::json(buttons).dump();
}

void mark(int32_t begin, int32_t end) {
  block_marked = true;
  block_begin = begin;
  block_end = end;
}

class Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    test::fresh_editor();
    test::set_text(numbered(10));
    put_cursor(1);
  }
};

TEST_F(Blocks, BeginAndEndInEitherOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> steps;  // key, cursor line
    int32_t begin, end;
  } cases[] = {
      {"end then begin", {{"f3", 5}, {"f2", 10}}, 5, 10},
      {"begin then end", {{"f2", 5}, {"f3", 10}}, 5, 10},
      {"end above the begin", {{"f2", 8}, {"f3", 3}}, 3, 8},
      {"begin below the end swaps", {{"f2", 2}, {"f3", 4}, {"f2", 7}}, 4, 7},
      {"begin alone", {{"f2", 6}}, 6, 0},
      {"end alone", {{"f3", 6}}, 0, 6},
  };
  for (const Case& c : cases) {
    test::fresh_editor();
    test::set_text(numbered(10));
    for (auto [key, line] : c.steps) {
      put_cursor(line);
      run(key);
    }
    EXPECT_TRUE(block_marked) << c.name;
    EXPECT_EQ(block_begin, c.begin) << c.name;
    EXPECT_EQ(block_end, c.end) << c.name;
    EXPECT_TRUE(test::events("alert").empty()) << c.name;
  }
}

// The refusals of the commands that need a block or a filled paste buffer:
// the bell, then the alert; nothing changes.
TEST_F(Blocks, RefusalsWithoutABlockOrAPasteBuffer) {
  struct Case {
    const char* key;
    int icon;
    const char* text;
  } cases[] = {
      {"f4", 1, "||Nothing to Copy!"},
      {"f5", 1, "||Nothing to Paste! "},
      {"f10", 1, "||Nothing marked! "},
      {"ctrl+d", 3, "||Nothing to Delete! "},
  };
  for (const Case& c : cases) {
    run(c.key, "key enter\n");
    EXPECT_EQ(the_alert(), alert(Before::bell, c.icon, 1, c.text, "_Abort")) << c.key;
    EXPECT_EQ(test::text(), numbered(10)) << c.key;
  }
}

TEST_F(Blocks, CopyAnswers) {
  struct Case {
    const char* name;
    const char* answer;
    Lines text;
    Lines buffer;
    bool marked_after;
  } cases[] = {
      {"no keeps the text", "key n\n", numbered(10), {"line 3", "line 4"}, false},
      {"yes removes the block", "key y\n",
       {"line 1", "line 2", "line 5", "line 6", "line 7", "line 8", "line 9", "line 10"},
       {"line 3", "line 4"},
       false},
      {"enter is no", "key enter\n", numbered(10), {"line 3", "line 4"}, false},
      {"abort changes nothing", "key a\n", numbered(10), {"old"}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    text_lines.set(1, "old");
    fill_paste_buffer(1, 1);
    text_lines.set(1, "line 1");
    mark(3, 4);
    run("f4", c.answer);
    EXPECT_EQ(the_alert(), alert(Before::attention, 2, 2, "||Copy to Paste Buffer; |Delete block?", "_Yes|_No|_Abort"));
    EXPECT_EQ(test::text(), c.text) << c.name;
    EXPECT_EQ(paste_buffer(), c.buffer) << c.name;
    EXPECT_TRUE(paste_filled);
    EXPECT_EQ(block_marked, c.marked_after) << c.name;
    EXPECT_EQ(block_begin, c.marked_after ? 3 : 0) << c.name;
  }
}

// A block of reserve_lines lines is copied; one more line is refused with
// both numbers, the block stays marked and the buffer keeps its lines.
TEST_F(Blocks, CopySizeLimit) {
  ASSERT_EQ(reserve_lines, 488);  // 400,000 bytes of memory
  test::set_text(numbered(600));
  mark(10, 10 + 488 - 1);
  run("f4", "key n\n");
  EXPECT_EQ(paste_count, 488);
  EXPECT_EQ(paste_lines.view(488), "line 497");

  mark(10, 10 + 488);
  run("f4", "key y\nkey enter\n");
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[1]["text"], "VELLUX v4.0||    Block size \x1a 489 lines|Max block size \x1a 488 lines ");
  EXPECT_EQ(alerts[1]["icon"], 3);
  EXPECT_EQ(alerts[1]["buttons"], "_Abort");
  EXPECT_EQ(alerts[1]["default"], 1);
  EXPECT_EQ(test::events("bell").size(), 1u);
  EXPECT_TRUE(block_marked);
  EXPECT_EQ(block_end, 498);
  EXPECT_EQ(lines_used, 600);
  EXPECT_EQ(paste_count, 488);
  EXPECT_EQ(paste_lines.view(1), "line 10");
}

// The decisions for awkward block numbers: one end set is that one line;
// numbers past the text stop at its last line.
TEST_F(Blocks, HalfSetAndOverlongBlocks) {
  struct Case {
    const char* name;
    int32_t begin, end;
    Lines copied;
  } cases[] = {
      {"begin alone", 4, 0, {"line 4"}},
      {"end alone", 0, 6, {"line 6"}},
      {"end past the text", 9, 15, {"line 9", "line 10"}},
      {"both past the text", 14, 15, {"line 10"}},
  };
  for (const Case& c : cases) {
    SetUp();
    mark(c.begin, c.end);
    run("f4", "key y\n");
    EXPECT_EQ(paste_buffer(), c.copied) << c.name;
    EXPECT_EQ(lines_used, 10 - static_cast<int32_t>(c.copied.size())) << c.name;
    EXPECT_FALSE(block_marked);
  }
  SetUp();
  mark(0, 6);
  run("ctrl+d", "key y\n");
  EXPECT_EQ(lines_used, 9);
  EXPECT_EQ(text_lines.view(6), "line 7");
}

TEST_F(Blocks, PasteInFrontOfTheCursorLine) {
  mark(2, 3);
  run("f4", "key n\n");
  put_cursor(5);
  mark(8, 9);
  run("f5", "key n\n");
  EXPECT_EQ(test::text(), (Lines{"line 1", "line 2", "line 3", "line 4", "line 2", "line 3", "line 5", "line 6",
                                 "line 7", "line 8", "line 9", "line 10"}));
  EXPECT_EQ(cur_line, 7);
  EXPECT_EQ(cur_row, 9);
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(block_begin, 8) << "a paste leaves the marks as they are";
  EXPECT_EQ(block_end, 9);
  EXPECT_EQ(the_alert(), alert(Before::attention, 2, 1, "||Clear paste buffer? ", "_Yes|_No"));
  EXPECT_TRUE(paste_filled);

  // No: the same lines again; Yes: then nothing more to paste.
  run("f5", "key y\n");
  EXPECT_EQ(lines_used, 14);
  EXPECT_EQ(text_lines.view(7), "line 2");
  EXPECT_EQ(text_lines.view(9), "line 5");
  EXPECT_EQ(cur_line, 9);
  EXPECT_FALSE(paste_filled);
  run("f5", "key enter\n");
  EXPECT_EQ(the_alert(), alert(Before::bell, 1, 1, "||Nothing to Paste! ", "_Abort"));
  EXPECT_EQ(lines_used, 14);
}

TEST_F(Blocks, PasteNeedsRoomForEveryLine) {
  ASSERT_EQ(max_lines, 4390);
  mark(1, 2);
  run("f4", "key n\n");
  test::set_text(numbered(4388));
  put_cursor(4388);
  run("f5", "key n\n");  // exactly max_lines
  EXPECT_EQ(lines_used, 4390);
  EXPECT_EQ(text_lines.view(4390), "line 4388");
  run("f5", "key enter\n");
  EXPECT_EQ(the_alert(), alert(Before::bell, 1, 1, "||Not enough room!", "_Abort"));
  EXPECT_EQ(lines_used, 4390);
}

TEST_F(Blocks, BufferOutlivesOtherEdits) {
  test::set_text(numbered(20));
  mark(1, 10);
  run("f4", "key n\n");
  mark(12, 14);
  run("ctrl+d", "key y\n");
  EXPECT_EQ(lines_used, 17);
  put_cursor(17);
  run("f5", "key y\n");
  EXPECT_EQ(lines_used, 27);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(text_lines.view(16 + k), "line " + std::to_string(k));
  EXPECT_EQ(text_lines.view(27), "line 20");
}

TEST_F(Blocks, DeleteAnswers) {
  mark(3, 5);
  put_cursor(10);
  run("ctrl+d", "key n\n");
  EXPECT_EQ(the_alert(), alert(Before::attention, 2, 1, " - Delete Block||Are you sure? ", "_Yes|_No"));
  EXPECT_EQ(test::text(), numbered(10)) << "No removes nothing";
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 0);

  mark(3, 5);
  run("ctrl+d", "key enter\n");
  EXPECT_EQ(test::text(), (Lines{"line 1", "line 2", "line 6", "line 7", "line 8", "line 9", "line 10"}));
  EXPECT_EQ(cur_line, 7) << "the cursor comes back onto the text";
  EXPECT_FALSE(block_marked);

  mark(1, 7);
  run("ctrl+d", "key y\n");
  EXPECT_EQ(test::text(), Lines{""});
  EXPECT_EQ(lines_used, 1);
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(cur_row, 3);
  EXPECT_EQ(text_lines.view(2), "");
}

TEST_F(Blocks, UnmarkAndTheMenuItems) {
  mark(2, 3);
  run("f10");
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_end, 0);
  EXPECT_TRUE(test::events("alert").empty());

  // Menu items 10, 11, 12 and 20 are Begin, End, Copy and Delete.
  test::set_script("key n\nkey y\n");
  put_cursor(4);
  on_menu_item(10);
  put_cursor(2);
  on_menu_item(11);
  EXPECT_EQ(block_begin, 2);
  EXPECT_EQ(block_end, 4);
  on_menu_item(12);
  EXPECT_EQ(paste_count, 3);
  mark(1, 1);
  on_menu_item(20);
  EXPECT_EQ(text_lines.view(1), "line 2");
  mark(1, 1);
  test::set_script("key y\n");
  put_cursor(1);
  on_menu_item(13);  // Paste
  EXPECT_EQ(text_lines.view(1), "line 2");
  EXPECT_EQ(text_lines.view(2), "line 3");
  on_menu_item(18);  // Unmark
  EXPECT_FALSE(block_marked);
}

// Begin alone shows its one line in the block colours, as the commands take it.
TEST_F(Blocks, HalfSetBlockShowsItsOneLine) {
  colour_flip = true;
  put_cursor(4);
  run("f2");
  auto background = [](int row) { return test::pixel(600, row * 16 - 8); };
  EXPECT_EQ(background(6), colour_light_grey);
  EXPECT_EQ(background(5), colour_dark_grey);
  EXPECT_EQ(background(7), colour_dark_grey);
  put_cursor(1);
  block_begin = 0;
  block_end = 7;  // End alone on line 7
  redraw_window();
  EXPECT_EQ(background(9), colour_light_grey);
  EXPECT_EQ(background(8), colour_dark_grey);
  EXPECT_EQ(background(4), colour_dark_grey);
}

}  // namespace
}  // namespace vellux
