// Blocks: marking, the paste buffer with Copy and Paste, Delete, their
// refusals, and the block colours; each command run through the key handler
// with its questions answered by the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "blocks/blocks.hh"
#include "blocks/quicksort.hh"
#include "core/menu.hh"
#include "screen/window.hh"
#include "support/test_support.hh"
#include "print/layout.hh"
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
  // The answers must be in place before the keys, because a dialog reads them while press is still
  // running.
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
  // Without an alert the result is a null value, which the_alert turns into words, so a test fails
  // with a readable message. With several alerts the check here fails and the first one is
  // returned.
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
  // One bell and no tones is "bell", three tones and no bell is "attention". Any other mix is
  // spelled out, such as "1 bells, 3 tones", so that a failed comparison shows what was heard.
  const size_t bells = test::events("bell").size(), tones = test::events("tone").size();
  const std::string sound = bells == 1 && tones == 0   ? "bell"
                            : bells == 0 && tones == 3 ? "attention"
                                                       : std::to_string(bells) + " bells, " + std::to_string(tones) + " tones";
  return sound + ", icon " + a["icon"].dump() + ", default " + a["default"].dump() + ", " + a["text"].dump() + ", " +
         a["buttons"].dump();
}

// The wanted alert in exactly the form the_alert gives. Text and buttons pass through the same
// JSON quoting on both sides, so control characters and quotes compare equal.
std::string alert(Before sound, int icon, int default_button, const std::string& text, const std::string& buttons) {
  return std::string(sound == Before::bell ? "bell" : "attention") + ", icon " + std::to_string(icon) +
         ", default " + std::to_string(default_button) + ", " + nlohmann::json("VELLUX v4.0" + text).dump() + ", " +
         nlohmann::json(buttons).dump();
}

// Sets the block directly and not by keys, which lets a test make states such as an end of 0 or
// numbers past the text.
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
      {"f7", 3, "||Nothing to Sort! "},
      {"f9", 3, "||Nothing to Align! "},
  };
  for (const Case& c : cases) {
    run(c.key, "key enter\n");
    EXPECT_EQ(the_alert(), alert(Before::bell, c.icon, 1, c.text, "_Abort")) << c.key;
    EXPECT_EQ(test::text(), numbered(10)) << c.key;
  }
  // Sort and Align refuse a text of one line even with a block on it.
  test::set_text({"only line with words"});
  mark(1, 1);
  // The block is marked once for both keys, because a refusal leaves it marked.
  for (const char* key : {"f7", "f9"}) {
    run(key, "key enter\n");
    EXPECT_EQ(test::events("alert").size(), 1u) << key;
    EXPECT_TRUE(block_marked) << key;
  }
  EXPECT_EQ(test::text(), Lines{"only line with words"});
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
    // Both Yes and No clear the marks, and Abort alone keeps the begin at 3.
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
  // Yes asks for the block to be deleted, and the second key closes the refusal. The unchanged 600
  // lines below show that a refused copy deletes nothing either.
  run("f4", "key y\nkey enter\n");
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 2u);
  test::expect_alert(alerts[1], {"||    Block size \x1a 489 lines|Max block size \x1a 488 lines ", "_Abort", 3, 1});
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
  // The new text leaves the paste buffer alone. Its two lines fill the 4388 up to 4390, the limit
  // itself, and the next paste would need 4392.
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
  // The default is Yes here, unlike Copy's question, so Enter deletes in the next part. No drops
  // the marks as well as keeping the text.
  EXPECT_EQ(the_alert(), alert(Before::attention, 2, 1, " - Delete Block||Are you sure? ", "_Yes|_No"));
  EXPECT_EQ(test::text(), numbered(10)) << "No removes nothing";
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 0);

  mark(3, 5);
  run("ctrl+d", "key enter\n");
  EXPECT_EQ(test::text(), (Lines{"line 1", "line 2", "line 6", "line 7", "line 8", "line 9", "line 10"}));
  EXPECT_EQ(cur_line, 7) << "the cursor comes back onto the text";
  EXPECT_FALSE(block_marked);

  // Deleting the whole text leaves one empty line, since lines_used must not fall below 1. The
  // slot after it must be empty too, with no old line left in it.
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
  // Delete has dropped the marks, so item 18 needs a new block to unmark.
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
  // x = 600 lies in column 76, to the right of these short lines, so the pixel shows background
  // and not a letter. The y is in the middle of the row: 88 for row 6, which covers 80 to 95.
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


// ---- Sort ----

std::vector<int> pointer_shapes() {
  // The shapes in the order they were logged. A list of 2 and then 0 means that the pointer was
  // changed once for the work and put back after it.
  std::vector<int> shapes;
  for (const auto& e : test::events("pointer")) shapes.push_back(e["shape"]);
  return shapes;
}

TEST_F(Blocks, SortOrder) {
  using namespace std::string_literals;
  // Lines are ordered by their bytes as unsigned values, and a line that begins another comes
  // before it. So "" comes first, then " a" because a blank is below the letters, then capitals
  // before small letters. A zero byte is an ordinary character: "a\0\0b" comes before "ab" because
  // 0 is below 'b', and "ab\0" after "ab" because it is longer.
  struct Case {
    const char* name;
    Lines block, sorted;
  } cases[] = {
      {"the example", {"b", "B", "a", "", " a"}, {"", " a", "B", "a", "b"}},
      {"prefixes and capitals", {"abcd", "apple", "abc", "Zebra"}, {"Zebra", "abc", "abcd", "apple"}},
      {"digits, then letters, then the bytes from 128", {"\xe9t\xe9", "zoo", "\x80", "~", "9"},
       {"9", "zoo", "~", "\x80", "\xe9t\xe9"}},
      {"duplicates side by side", {"b", "a", "b", "a", "c", "b"}, {"a", "a", "b", "b", "b", "c"}},
      {"equal first eight bytes", {"abcdefghZ", "abcdefgh", "abcdefghA", "abcdefgh\x01"},
       {"abcdefgh", "abcdefgh\x01", "abcdefghA", "abcdefghZ"}},
      {"zero bytes", {"ab\0"s, "ab", "a\0\0b"s, "a"}, {"a", "a\0\0b"s, "ab", "ab\0"s}},
      {"one line", {"only"}, {"only"}},
  };
  for (const Case& c : cases) {
    // The neighbours are chosen to move if the sort reached beyond the block: "zz first" would go
    // towards the end and "  last" towards the beginning.
    Lines text = {"zz first"};
    text.insert(text.end(), c.block.begin(), c.block.end());
    text.push_back("  last");
    test::set_text(text);
    put_cursor(2);
    cur_col = 3;
    mark(2, 1 + static_cast<int32_t>(c.block.size()));
    run("f7");
    Lines want = {"zz first"};
    want.insert(want.end(), c.sorted.begin(), c.sorted.end());
    want.push_back("  last");
    EXPECT_EQ(test::text(), want) << c.name;
    EXPECT_FALSE(block_marked) << c.name;
    EXPECT_EQ(block_begin, 2) << "the numbers stay";
    EXPECT_EQ(block_end, 1 + static_cast<int32_t>(c.block.size()));
    EXPECT_EQ(cur_line, 2);
    EXPECT_EQ(cur_col, 3);
    EXPECT_EQ(pointer_shapes(), (std::vector<int>{2, 0})) << "busy while sorting";
    EXPECT_TRUE(test::events("alert").empty());
  }
  // After Sort, End marks a block from the kept begin.
  put_cursor(4);
  run("f3");
  EXPECT_TRUE(block_marked);
  EXPECT_EQ(block_begin, 2);
  EXPECT_EQ(block_end, 4);
}

// Arrays that defeat a simple quicksort, and the adversary that makes up
// its order as the comparisons come, so as to defeat any quicksort.
std::vector<int> pattern(const std::string& name, int n, std::mt19937& rng) {
  std::vector<int> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // One name matches for the whole loop. With n = 6 "organ pipe" gives 0 1 2 2 1 0. The
    // generator moves on for "random" alone, so the other patterns don't disturb its sequence.
    if (name == "sorted") v[i] = i;
    if (name == "reversed") v[i] = n - i;
    if (name == "organ pipe") v[i] = std::min(i, n - 1 - i);
    if (name == "all equal") v[i] = 7;
    if (name == "two alternating") v[i] = i % 2;
    if (name == "sawtooth") v[i] = i % 100;
    if (name == "random") v[i] = static_cast<int>(rng() % 1000000);
  }
  return v;
}

TEST(Quicksort, DepthAndComparisonsStayWithinNLogN) {
  std::mt19937 rng(5);
  for (int n : {1000, 100000}) {
    // For n = 1000 the logarithm is about 9.97, so the depth may be 9 at most and the comparisons
    // about 19,900. For 100,000 the depth may be 16.
    const double n_log_n = n * std::log2(n);
    for (const char* name :
         {"sorted", "reversed", "organ pipe", "all equal", "two alternating", "sawtooth", "random"}) {
      std::vector<int> v = pattern(name, n, rng), want = v;
      std::sort(want.begin(), want.end());
      long long comparisons = 0;
      int deepest = -1;
      // The comma counts the comparison first and then gives its result.
      quicksort(v.data(), v.data() + n, [&](int a, int b) { return ++comparisons, a < b; }, &deepest);
      EXPECT_EQ(v, want) << name;
      EXPECT_LE(deepest, std::log2(n)) << name << " " << n;
      EXPECT_LE(comparisons, 2 * n_log_n) << name << " " << n;
    }
    // The adversary: every item starts as "gas"; when two gas items meet, one
    // of them freezes into the next smallest value, so that the pivot is
    // always among the smallest (McIlroy, "A killer adversary for quicksort").
    std::vector<int> value(static_cast<size_t>(n), n), items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items[i] = i;
    int solid = 0, candidate = -1;
    long long comparisons = 0;
    auto less = [&](int x, int y) {
      ++comparisons;
      // Gas has the value n, above every frozen one. The candidate is the gas item last compared
      // with a frozen one, most likely the pivot, and it freezes first. If less(3, 5) comes first,
      // 5 gets 0, 3 becomes the candidate and the answer is false. Then less(3, 8) freezes 3 at 1,
      // makes 8 the candidate and answers true. Frozen values don't change again and stay below
      // gas, so earlier answers remain true.
      if (value[x] == n && value[y] == n) value[x == candidate ? x : y] = solid++;
      if (value[x] == n)
        candidate = x;
      else if (value[y] == n)
        candidate = y;
      return value[x] < value[y];
    };
    int deepest = -1;
    quicksort(items.data(), items.data() + n, less, &deepest);
    // Checked against the final values. Items that are still gas are equal, so the order needs
    // "not greater" and not "less".
    for (int i = 1; i < n; ++i) ASSERT_LE(value[items[i - 1]], value[items[i]]) << "adversary";
    EXPECT_LE(deepest, std::log2(n)) << "adversary " << n;
    // The depth bound is the same as for the ordinary patterns, but the comparisons may reach 4.5
    // n log n here and not 2.
    EXPECT_LE(comparisons, 4.5 * n_log_n) << "adversary " << n;
  }
}

// ---- Align ----

TEST_F(Blocks, AlignCases) {
  // The lines are joined with one space each, outer blanks dropped and inner ones kept, and the
  // run is then cut at the last space that fits. In the first case 30 + 1 + 40 gives 71
  // characters: the first 60 fill a line exactly, the space after them is dropped and 10 remain.
  // An empty line still adds its joining space, hence the two blanks between the paragraphs. At
  // width 20 "the quick brown fox" takes 19, and "jumps" would make it 25.
  struct Case {
    const char* name;
    int32_t width;
    Lines block, aligned;
  } cases[] = {
      {"30 and 40 characters at width 60: the break at the space after 60",
       60,
       {"aaaa bbbb cccc dddd eeee fffff", "gggg hhhh iiii jjjj kkkk llll mmmm nnnnn"},
       {"aaaa bbbb cccc dddd eeee fffff gggg hhhh iiii jjjj kkkk llll", "mmmm nnnnn"}},
      {"short lines joined", 40, {"one two", "three", "four five six"}, {"one two three four five six"}},
      {"an empty line merges the paragraphs",
       79,
       {"first paragraph.", "", "second one."},
       {"first paragraph.  second one."}},
      {"indentation and trailing spaces lost", 79, {"    indented  line", "  and more  "}, {"indented  line and more"}},
      {"a long line broken",
       20,
       {"the quick brown fox jumps over the lazy dog"},
       {"the quick brown fox", "jumps over the lazy", "dog"}},
      {"a word longer than the width stands alone", 10, {"a verylongwordhere b"}, {"a", "verylongwordhere", "b"}},
      {"a word longer than a line breaks after 79",
       79,
       {std::string(100, 'x') + " end"},
       {std::string(79, 'x'), std::string(21, 'x') + " end"}},
      {"width 0 counts as 79",
       0,
       {std::string(50, 'a'), std::string(50, 'b')},
       {std::string(50, 'a'), std::string(50, 'b')}},
      {"width 0 joins what fits in 79", 0, {"a b", "c"}, {"a b c"}},
      {"width 1: a word a line", 1, {"ab cd", "e"}, {"ab", "cd", "e"}},
      {"a block of empty lines leaves one", 79, {"", "   ", ""}, {""}},
  };
  for (const Case& c : cases) {
    Lines text = {"before"};
    text.insert(text.end(), c.block.begin(), c.block.end());
    text.push_back("after");
    test::set_text(text);
    text_width = c.width;
    // The cursor stands above the block, so neither its line nor its column may change.
    put_cursor(1);
    cur_col = 4;
    mark(2, 1 + static_cast<int32_t>(c.block.size()));
    run("f9");
    Lines want = {"before"};
    want.insert(want.end(), c.aligned.begin(), c.aligned.end());
    want.push_back("after");
    EXPECT_EQ(test::text(), want) << c.name;
    EXPECT_FALSE(block_marked) << c.name;
    // Unlike Sort, a finished Align also clears the block's numbers.
    EXPECT_EQ(block_begin, 0) << c.name;
    EXPECT_EQ(block_end, 0) << c.name;
    EXPECT_EQ(cur_line, 1) << c.name;
    EXPECT_EQ(cur_col, 4) << c.name;
    // A width of 0 is read as 79 for the work but not stored as that.
    EXPECT_EQ(text_width, c.width) << c.name;
    EXPECT_EQ(pointer_shapes(), (std::vector<int>{2, 0})) << c.name;
    EXPECT_TRUE(test::events("alert").empty()) << c.name;
  }
}

TEST_F(Blocks, AlignRefusesWithoutChangingTheText) {
  // The gathered run may hold reserve_lines x 82 characters: 501 lines of 79
  // characters and their spaces are more.
  ASSERT_EQ(reserve_lines, 488);
  // Each line has 39 + 1 + 39 = 79 characters and takes 80 with its joining space. The limit is
  // 488 x 82 = 40,016, so 500 lines need 40,000 and fit, while 501 need 40,080. At width 60 the
  // two words can't share a line, so 500 lines become 1000, and with the 100 others that makes
  // 1100.
  Lines text(600, std::string(39, 'w') + " " + std::string(39, 'v'));
  test::set_text(text);
  text_width = 60;
  mark(1, 500);
  run("f9");
  EXPECT_EQ(lines_used, 1100) << "500 lines of 80 characters fit, each in two";
  test::set_text(text);
  mark(1, 501);
  put_cursor(3);
  run("f9", "key enter\n");
  EXPECT_EQ(the_alert(), alert(Before::bell, 3, 1, "||Block too long! ", "_Abort"));
  EXPECT_EQ(test::text(), text);
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 1) << "the numbers stay";
  EXPECT_EQ(block_end, 501);
  EXPECT_EQ(pointer_shapes(), (std::vector<int>{2, 0}));

  // A text that would grow past max_lines keeps its lines.
  ASSERT_EQ(max_lines, 4390);
  text = numbered(4380);
  // At width 1 each of the 26 letters gets a line of its own: 4380 - 1 + 26 = 4405, more than the
  // 4390 allowed. The count must be known before the first line is replaced, or the text would be
  // left half changed.
  text[9] = "a b c d e f g h i j k l m n o p q r s t u v w x y z";
  test::set_text(text);
  text_width = 1;
  mark(10, 10);
  run("f9", "key enter\n");
  EXPECT_EQ(the_alert(), alert(Before::bell, 1, 1, "||Buffer full ... |Time to SAVE!", "_OK!"));
  EXPECT_EQ(test::text(), text);
  EXPECT_FALSE(block_marked);
}

TEST_F(Blocks, AlignBringsACursorPastTheTextBack) {
  test::set_text({"one", "two", "three", "four"});
  text_width = 79;
  // The cursor is on the last of four lines that become one, so its old line number no longer
  // exists.
  put_cursor(4);
  mark(1, 4);
  run("f9");
  EXPECT_EQ(test::text(), Lines{"one two three four"});
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(cur_row, 3);
}

// ---- Every command on random small texts ----

// The non-space characters of lines, in order.
std::string ink(const Lines& lines) {
  // Align may drop, add or move spaces but nothing else, so equal ink before and after means that
  // no character was lost, doubled or put elsewhere. Zero bytes count as ink.
  std::string out;
  for (const std::string& line : lines)
    for (char ch : line)
      if (ch != ' ') out += ch;
  return out;
}

// Plain char may be signed, which would put '\xe9' before 'a'. The comparison as unsigned bytes
// matches the order that Sort must give.
bool unsigned_less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

TEST(BlocksProperty, RandomCommandsKeepTheText) {
  // The fixed seed repeats the same texts and commands on every run, so the round and step in a
  // failure message lead back to it.
  std::mt19937 rng(11);
  // The blank is in three times to make words and runs of blanks common. The zero byte is an
  // element of its own and counts in sizeof.
  const char alphabet[] = {'a', 'b', 'B', ' ', ' ', ' ', 'z', '\xe9', '1', '\0'};
  auto random_line = [&] {
    // One line in four may have up to 79 characters, the longest a line may be. The others stop at
    // 11.
    std::string line(rng() % 4 == 0 ? rng() % 80 : rng() % 12, ' ');
    for (char& ch : line) ch = alphabet[rng() % sizeof alphabet];
    return line;
  };
  const char* keys[] = {"f2", "f3", "f4", "f5", "ctrl+d", "f7", "f9", "f10"};
  // The first key answers the command's question, and Enter closes an alert that may follow it.
  const char* answers[] = {"key y\nkey enter\n", "key n\nkey enter\n", "key a\nkey enter\n"};
  for (int round = 0; round < 300; ++round) {
    test::fresh_editor();
    Lines start;
    for (int n = 1 + static_cast<int>(rng() % 12); n > 0; --n) start.push_back(random_line());
    test::set_text(start);
    for (int step = 0; step < 25; ++step) {
      // The text is carried from step to step, so the range comes from the current lines_used and
      // not from the starting text.
      put_cursor(1 + static_cast<int32_t>(rng() % lines_used));
      if (rng() % 6 == 0) {  // numbers as edits elsewhere may leave them
        block_marked = true;
        block_begin = static_cast<int32_t>(rng() % (lines_used + 3));
        // At least one end is always set: with a begin of 0 the end is 1 or more. Otherwise the
        // end lies 0 to 3 lines after the begin, never before it. Both may lie past the text.
        block_end = block_begin == 0 ? 1 + static_cast<int32_t>(rng() % (lines_used + 3))
                                     : block_begin + static_cast<int32_t>(rng() % 4) * (rng() % 2);
      }
      const int32_t widths[] = {0, 1, 5, 20, 60, 79};
      text_width = widths[rng() % 6];
      const std::string key = keys[rng() % 8];
      int32_t first = 0, last = 0;
      // The range must be taken before the command runs, since most commands clear or change the
      // marks. It is the block as the commands see it, with half-set and overlong numbers already
      // settled.
      const bool marked = block_lines(first, last);
      const Lines before = test::text();
      run(key, answers[rng() % 3]);
      const Lines after = test::text();
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step) + " " + key;

      ASSERT_GE(lines_used, 1) << where;
      ASSERT_LE(lines_used, max_lines) << where;
      // No command may leave an old line behind the end of the text. This may read slot max_lines
      // + 1, which set_text provides.
      ASSERT_EQ(text_lines.view(lines_used + 1), "") << where;
      ASSERT_GE(cur_line, 1) << where;
      ASSERT_LE(cur_line, lines_used) << where;
      for (const std::string& line : after) ASSERT_LE(line.size(), 79u) << where;
      // Sort and Align refuse without a block or with one line of text, so there is no result to
      // compare.
      if (!marked || before.size() < 2) continue;
      const auto block_start = before.begin() + (first - 1);
      if (key == "f7") {
        Lines want = before;
        // Equal lines can't be told apart, so it doesn't matter whether the editor's sort keeps
        // their order.
        std::sort(want.begin() + (first - 1), want.begin() + last, unsigned_less);
        ASSERT_EQ(after, want) << where;
      }
      if (key == "f9") {
        const size_t size = static_cast<size_t>(last - first + 1);
        // The number of lines the block has become, worked out from the change in the whole text:
        // with 10 lines before, a block of 3 and 8 lines after, it is 8 + 3 - 10 = 1. If Align
        // changes nothing, it equals size and the checks below still hold.
        const size_t count = after.size() + size - before.size();
        // The lines above the block must be untouched. Those below it are compared next, moved by
        // the difference between count and size.
        ASSERT_TRUE(std::equal(before.begin(), block_start, after.begin())) << where;
        ASSERT_TRUE(std::equal(block_start + static_cast<ptrdiff_t>(size), before.end(),
                               after.begin() + (first - 1) + static_cast<ptrdiff_t>(count)))
            << where;
        ASSERT_EQ(ink(Lines(after.begin() + (first - 1), after.begin() + (first - 1) + static_cast<ptrdiff_t>(count))),
                  ink(Lines(block_start, block_start + static_cast<ptrdiff_t>(size))))
            << where;
      }
    }
  }
}

}  // namespace
}  // namespace vellux
