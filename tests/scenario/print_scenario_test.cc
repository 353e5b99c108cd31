// The real program, started headless by script: the Layout panel, Centre and
// Case Flip, and printing to a raw file target.
#include <gtest/gtest.h>

#include "support/pdf_text.hh"
#include "support/run_program.hh"

namespace vellux::test {
namespace {

TEST(PrintScenario, LayoutPanelClicksChangeTheSettings) {
  const std::string dir = scratch_dir();
  // Ctrl+L: the text width up three times, pica on (76 and 2), the top
  // margin down once, closed by Esc (which must not reach the editor as
  // Quit); then again, NLQ on, closed by a click on the instructions.
  const std::string script =
      "key space\nkey ctrl+l\n"
      "click 420 152 left\nclick 420 152 left\nclick 420 152 left\n"
      "click 212 264 left\nclick 212 200 left\nkey esc\n"
      "key ctrl+l\nclick 420 248 left\nclick 320 300 left\n"
      "shot layout.png\nstate s.json\nkey esc\n";
  Result r = run_vellux({script}, dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["text_width"], 76);
  EXPECT_EQ(s["left_margin"], 2);
  EXPECT_EQ(s["top_margin"], 1);
  EXPECT_EQ(s["pica"], true);
  EXPECT_EQ(s["nlq"], true);
  EXPECT_EQ(s["fanfold"], true);
  EXPECT_EQ(s["page_length"], 66);
  EXPECT_EQ(s["text_length"], 60);
}

TEST(PrintScenario, CentreAndCaseFlip) {
  const std::string dir = scratch_dir();
  write_file(dir + "t.txt", "  hello world  \r\nabc\r\n");
  // The text width comes from the longest line read (15).
  Result r = run_vellux({"key space\nkey a\nkey ctrl+c\nkey down ctrl+left alt+x alt+x\nstate s.json\nkey esc\nkey n\n",
                         {"t.txt"}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  ASSERT_EQ(s["lines"].size(), 2u);
  const int width = s["text_width"];
  const std::string centred = std::string(static_cast<size_t>((width - 11) / 2), ' ') + "hello world";
  EXPECT_EQ(s["lines"][0], centred);
  EXPECT_EQ(s["lines"][1], "ABc");
  EXPECT_EQ(s["cur_col"], 3);
}

// Ctrl+P with the printer set to a file: the bytes of the job appended to
// it, in Text mode with the starting page asked for; and the job logged.
TEST(PrintScenario, CtrlPPrintsToTheFileTarget) {
  const std::string dir = scratch_dir();
  write_file(dir + "t.txt", "first \xf0line\xf0\r\nsecond\r\n");
  write_file(dir + "out.prn", "kept\n");
  const std::string setup("\x1b@\x1b~\x01\x1bO\x1b" "C\x42\x1bl\x08\x1bM\x1bx\x00", 18);
  const std::string page = "\r\n\r\nfirst \x1bGline\x1bH\r\nsecond\r\n";
  Result r = run_vellux({"key space\nkey a\nkey ctrl+p\nwait 10\n"
                         "key ctrl+t\nkey ctrl+p\nkey del\ntype 4\nkey enter\nwait 10\n"
                         "state s.json\nkey esc\nkey n\n",
                         {"t.txt"},
                         {{"VELLUX_PRINTER", dir + "out.prn"}}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  std::string blank_lines;
  for (int i = 0; i < 58; ++i) blank_lines += "\r\n";
  EXPECT_EQ(read_file(dir + "out.prn"), "kept\n" + setup + page + "\x0c\x1b@" + setup + page + blank_lines +
                                            std::string(38, ' ') + "-4-\x0c\x1b@");
  EXPECT_EQ(read_json(dir + "s.json")["print_page"], 5);
  const auto jobs = r.events("print");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0]["target"], dir + "out.prn");
  EXPECT_EQ(jobs[0]["bytes"], setup.size() + page.size() + 3);
  EXPECT_EQ(jobs[0]["pages"], 1);
}

// Ctrl+P with the virtual printer: the PDF at PATH holds the pages as the
// printer lays them out, the page numbers at their foot.
TEST(PrintScenario, CtrlPToTheVirtualPrinter) {
  const std::string dir = scratch_dir();
  std::string text;
  for (int i = 1; i <= 61; ++i) text += "line " + std::to_string(i) + "\r\n";
  write_file(dir + "t.txt", text);
  Result r = run_vellux({"key space\nkey a\nkey ctrl+t\nkey ctrl+p\nkey enter\nwait 100\nkey esc\nkey n\n",
                         {"t.txt"},
                         {{"VELLUX_PRINTER", "pdf:" + dir + "out.pdf"}}},
                        dir);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  bool ok = false;
  const auto pages = pdf_text(dir + "out.pdf", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(pages.size(), 2u);
  auto words = [](const PdfPageText& page) {
    std::string all;
    for (const auto& w : page.words) all += w.text + " ";
    return all;
  };
  EXPECT_EQ(words(pages[0]).substr(0, 14), "line 1 line 2 ");
  EXPECT_NE(words(pages[0]).find("line 60 -1- "), std::string::npos) << words(pages[0]);
  EXPECT_EQ(words(pages[1]), "line 61 -2- ");
  const auto jobs = r.events("print");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]["target"], "pdf:" + dir + "out.pdf");
  EXPECT_EQ(jobs[0]["pages"], 2);
}

}  // namespace
}  // namespace vellux::test
