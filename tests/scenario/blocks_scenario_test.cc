// The real program, headless: a block marked by keys, copied, pasted
// elsewhere, a block marked by dragging the mouse and shown in the block
// colours, then deleted; Sort and Align from the Block menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/picture.hh"
#include "support/run_program.hh"

namespace vellux::test {
namespace {

constexpr uint32_t red = 0xAA0000, light_grey = 0xAAAAAA, dark_grey = 0x555555, black = 0;

using Json = nlohmann::json;

TEST(BlocksScenario, MarkCopyPasteDragAndDelete) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\n"
                         "type alpha\nkey enter\ntype bravo\nkey enter\ntype charlie\nkey enter\n"
                         "type delta\nkey enter\ntype echo\n"
                         "key up up up f2 down f3\n"  // lines 2..3
                         "key f4\nkey n\n"            // copied, kept
                         "key up up f5\nkey n\n"      // pasted in front of line 1
                         "state pasted.json\n"
                         "drag 100 84 100 100\n"      // rows 6..7 of the window: lines 4..5
                         "state dragged.json\nshot block.png\n"
                         "key ctrl+d\nkey y\n"
                         "state deleted.json\n"
                         "key esc\nkey n\n"},
                        dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;

  Json pasted = read_json(dir + "pasted.json");
  EXPECT_EQ(pasted["lines"], Json::array({"bravo", "charlie", "alpha", "bravo", "charlie", "delta", "echo"}));
  EXPECT_EQ(pasted["cur_line"], 3);
  EXPECT_EQ(pasted["cur_col"], 1);
  EXPECT_EQ(pasted["block_marked"], false);
  EXPECT_EQ(pasted["paste_filled"], true);
  EXPECT_EQ(pasted["paste_count"], 2);

  Json dragged = read_json(dir + "dragged.json");
  EXPECT_EQ(dragged["block_marked"], true);
  EXPECT_EQ(dragged["block_begin"], 4);
  EXPECT_EQ(dragged["block_end"], 5);
  EXPECT_EQ(dragged["cur_line"], 4);

  // Rows 6 and 7 in the block colours across the text columns, the rows
  // around them in the window's.
  Picture shot = read_png(dir + "block.png");
  for (int row : {5, 6, 7, 8}) {
    const bool in_block = row == 6 || row == 7;
    for (int x : {100, 320, 628, 636})  // column 80 keeps the window background
      EXPECT_EQ(shot.at(x, row * 16 - 2), in_block && x < 632 ? light_grey : dark_grey) << row << " " << x;
  }
  EXPECT_EQ(picture_text(shot, 0, 6 * 16 - 1, 5, red), "bravo");
  EXPECT_EQ(picture_text(shot, 0, 7 * 16 - 1, 7, red), "charlie");
  EXPECT_EQ(picture_text(shot, 0, 8 * 16 - 1, 5, black), "delta");

  Json deleted = read_json(dir + "deleted.json");
  EXPECT_EQ(deleted["lines"], Json::array({"bravo", "charlie", "alpha", "delta", "echo"}));
  EXPECT_EQ(deleted["block_marked"], false);
  EXPECT_EQ(deleted["cur_line"], 4);

  // The questions: Copy's, Paste's, Delete's, each after the attention signal.
  auto alerts = r.events("alert");
  ASSERT_GE(alerts.size(), 3u);
  EXPECT_EQ(alerts[0]["text"], "VELLUX v4.0||Copy to Paste Buffer; |Delete block?");
  EXPECT_EQ(alerts[1]["text"], "VELLUX v4.0||Clear paste buffer? ");
  EXPECT_EQ(alerts[2]["text"], "VELLUX v4.0 - Delete Block||Are you sure? ");
  EXPECT_TRUE(r.events("bell").empty());
}

// Sort and Align chosen from the Block menu by their hot letters.
TEST(BlocksScenario, SortAndAlignFromTheBlockMenu) {
  const std::string dir = scratch_dir();
  Result r = run_vellux({"key space\n"
                         "type pear\nkey enter\ntype   Apple\nkey enter\ntype fig\nkey enter\ntype apple\n"
                         "key up up up f2 down down down f3\n"
                         "key f1 right s\nstate sorted.json\n"
                         "key f3\n"  // the kept begin and the cursor line
                         "key f1 right a\nstate aligned.json\n"
                         "key esc\nkey n\n"},
                        dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  Json sorted = read_json(dir + "sorted.json");
  EXPECT_EQ(sorted["lines"], Json::array({"  Apple", "apple", "fig", "pear"}));
  EXPECT_EQ(sorted["block_marked"], false);
  EXPECT_EQ(sorted["block_begin"], 1);
  EXPECT_EQ(sorted["block_end"], 4);
  Json aligned = read_json(dir + "aligned.json");
  // Typing raised the text width to 8.
  EXPECT_EQ(aligned["text_width"], 8);
  EXPECT_EQ(aligned["lines"], Json::array({"Apple", "apple", "fig pear"}));
  EXPECT_EQ(aligned["lines_used"], 3);
  EXPECT_EQ(aligned["block_marked"], false);
  EXPECT_EQ(aligned["block_begin"], 0);
  EXPECT_EQ(aligned["cur_line"], 3) << "the cursor's line 4 is gone: back onto the text";
  std::vector<int> shapes;
  for (const auto& e : r.events("pointer")) shapes.push_back(e["shape"]);
  EXPECT_GE(std::count(shapes.begin(), shapes.end(), 2), 2) << "busy for each";
  EXPECT_TRUE(r.events("alert").size() == 1u) << "only the quit question";
}

}  // namespace
}  // namespace vellux::test
