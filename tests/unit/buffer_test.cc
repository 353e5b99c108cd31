// The line array primitives and the bookkeeping after insertions and removals.
#include <gtest/gtest.h>

#include "blocks/blocks.hh"
#include "screen/alerts.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using test::fresh_editor;
using test::set_text;
using test::text;

TEST(Buffer, ResetTextLeavesOneEmptyLineAndTheCursorHome) {
  fresh_editor();
  set_text({"a", "b", "c"});
  cur_line = 3;
  cur_col = 2;
  cur_row = 5;
  block_marked = true;
  block_begin = 1;
  block_end = 2;
  const int32_t capacity = max_lines;
  reset_text();
  EXPECT_EQ(lines_used, 1);
  EXPECT_EQ(text_lines.get(1), "");
  EXPECT_EQ(text_lines.get(2), "");
  EXPECT_EQ(cur_line, 1);
  EXPECT_EQ(cur_col, 1);
  EXPECT_EQ(cur_row, 3);
  EXPECT_FALSE(block_marked);
  EXPECT_EQ(block_begin, 0);
  EXPECT_EQ(block_end, 0);
  EXPECT_EQ(max_lines, capacity);
  EXPECT_EQ(text_lines.last_index(), max_lines + 1);
}

TEST(Buffer, InsertOnAFullArrayDropsTheLastElement) {
  fresh_editor("", 0);  // the smallest buffer: 100 lines, indices 0..101
  ASSERT_EQ(max_lines, 100);
  // Each element carries its own index, so a later read shows where it came from.
  for (int i = 0; i <= 101; ++i) text_lines.set(i, "line " + std::to_string(i));
  insert_line_at(5, "new");
  EXPECT_EQ(text_lines.get(5), "new");
  EXPECT_EQ(text_lines.get(6), "line 5");
  EXPECT_EQ(text_lines.get(101), "line 100");
  EXPECT_EQ(text_lines.get(102), "");  // beyond the capacity nothing is kept
}

TEST(Buffer, DeleteOnTheLastLineOfAFullArrayLeavesAnEmptyLastElement) {
  fresh_editor("", 0);
  for (int i = 0; i <= 101; ++i) text_lines.set(i, "line " + std::to_string(i));
  // Nothing lies above the last index to move down, so the element just becomes empty. The second
  // delete then pulls that empty element down to index 100.
  delete_line_at(101);
  EXPECT_EQ(text_lines.get(100), "line 100");
  EXPECT_EQ(text_lines.get(101), "");
  delete_line_at(3);
  EXPECT_EQ(text_lines.get(3), "line 4");
  EXPECT_EQ(text_lines.get(99), "line 100");
  EXPECT_EQ(text_lines.get(100), "");
}

// The primitives only shift elements; lines_used is left to lines_inserted and lines_deleted.
// After the insertion "two" sits at index 3, outside the count, until the deletion brings it back
// to 2.
TEST(Buffer, InsertAndDeleteDoNotChangeTheLineCount) {
  fresh_editor();
  set_text({"one", "two"});
  insert_line_at(2, "between");
  EXPECT_EQ(lines_used, 2);
  delete_line_at(1);
  EXPECT_EQ(lines_used, 2);
  EXPECT_EQ(text(), (std::vector<std::string>{"between", "two"}));
}

struct Bookkeeping {
  const char* what;
  bool inserted;  // lines_inserted, else lines_deleted
  int32_t line, count;
  int32_t used, begin, end;              // before
  int32_t used_after, begin_after, end_after;
  bool marked_after;
};

TEST(Buffer, BookkeepingMovesAndClipsTheBlock) {
  const Bookkeeping cases[] = {
      {"insert before the block", true, 5, 1, 12, 5, 9, 13, 6, 10, true},
      {"block to the last line loses it", true, 5, 1, 12, 5, 12, 13, 6, 12, true},
      {"insert after the block", true, 10, 2, 12, 5, 9, 14, 5, 9, true},
      {"insert inside the block", true, 7, 1, 12, 5, 9, 13, 5, 10, true},
      {"block pushed past the end is cleared", true, 1, 1, 3, 3, 3, 4, 0, 0, false},
      {"delete before the block", false, 3, 1, 12, 5, 9, 11, 4, 8, true},
      {"delete the only block line", false, 1, 1, 5, 1, 1, 4, 0, 0, false},
      {"begin held at line 1", false, 1, 3, 12, 2, 9, 9, 1, 6, true},
      {"delete after the block", false, 10, 1, 12, 5, 9, 11, 5, 9, true},
      {"one line stays one line", false, 1, 1, 1, 0, 0, 1, 0, 0, false},
  };
  for (const Bookkeeping& c : cases) {
    fresh_editor();
    // Only the counters are set, with no matching text, since the cases are about the numbers
    // alone.
    lines_used = c.used;
    block_begin = c.begin;
    block_end = c.end;
    // A begin of 0 stands for no block, as in the last case.
    block_marked = c.begin != 0;
    if (c.inserted)
      lines_inserted(c.line, c.count);
    else
      lines_deleted(c.line, c.count);
    EXPECT_EQ(lines_used, c.used_after) << c.what;
    EXPECT_EQ(block_begin, c.begin_after) << c.what;
    EXPECT_EQ(block_end, c.end_after) << c.what;
    EXPECT_EQ(block_marked, c.marked_after) << c.what;
  }
}

TEST(Buffer, BufferFullAlertRingsAndChangesNothing) {
  // This one Enter answers the alert; if the script ran out while the editor waited, ProgramExit
  // would be thrown.
  fresh_editor("key enter\n");
  set_text({"x", "y"});
  buffer_full_alert();
  auto bells = test::events("bell");
  auto alerts = test::events("alert");
  // These must stop the test on a wrong count, because alerts[0] is read next.
  ASSERT_EQ(bells.size(), 1u);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Buffer full ... |Time to SAVE!");
  EXPECT_EQ(alerts[0]["buttons"], "_OK!");
  EXPECT_EQ(alerts[0]["icon"], 1);
  EXPECT_EQ(alerts[0]["default"], 1);
  EXPECT_EQ(text(), (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace vellux
