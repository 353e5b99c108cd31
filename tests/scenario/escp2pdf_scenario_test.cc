// vellux-escp2pdf, the real program: a stored print file to PDF and PNG,
// its usage, its errors and a size limit that stops it midway.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/pdf_text.hh"
#include "support/run_program.hh"
#include "support/shared_scratch.hh"

namespace vellux::test {
namespace {

const std::string tool = VELLUX_ESCP2PDF;
const std::string fixtures = std::string(VELLUX_SOURCE_DIR) + "/tests/fixtures/";

// The code is -1 when the shell did not exit by itself, a value outside the 0 to 255 of real exit
// statuses.
struct Ran {
  int code;
  std::string out, err;
};

// Runs a shell command line in `dir` (our own paths only), collecting output.
Ran run(const std::string& dir, const std::string& line) {
  // The braces make the redirections cover a whole list of commands, such as ulimit and the tool
  // after it. They apply after the cd, so both files land in `dir`, emptied anew by each run.
  std::string command = "cd '" + dir + "' && { " + line + "; } >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  return Ran{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir + "out.txt"),
             read_file(dir + "err.txt")};
}

TEST(Escp2Pdf, StoredPrintFileToPdfAndPictures) {
  std::string dir = scratch_dir();
  // Made beforehand, since the tool takes a missing picture directory as an error (the nodir case
  // below).
  std::filesystem::create_directory(dir + "pages");
  Ran r = run(dir, tool + " --png pages --dpi 100 '" + fixtures + "invoice.prn' invoice.pdf");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2 pages\n");
  std::vector<PdfPageText> pages = pdf_text(dir + "invoice.pdf");
  ASSERT_EQ(pages.size(), 2u);
  // PDF points, 72 to the inch: 8.5 * 72 = 612 and 11 * 72 = 792.
  EXPECT_NEAR(pages[0].width, 612, 0.01);
  EXPECT_NEAR(pages[0].height, 792, 0.01);
  // Left margin 5 columns: 0.25 + 0.5 inch; the bit image before it holds no text.
  ASSERT_FALSE(pages[0].words.empty());
  EXPECT_EQ(pages[0].words[0].text, "ACME");
  // 0.75 inch * 72 = 54 points.
  EXPECT_NEAR(pages[0].words[0].x_min, 54, 0.01);
  EXPECT_EQ(pdf_line(pages[0], pages[0].words[0].y_max), "ACME TOOLS");
  bool box = false, items = false;
  for (const PdfWord& w : pages[0].words) {
    // The top edge of the box must come out as one word; a gap between its characters would split
    // it and leave `box` false.
    box = box || w.text == "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550"
                           "\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557";
    // "Item" may stand in several lines; the `|| items` keeps an earlier hit from being undone by
    // a later word.
    if (w.text == "Item") items = pdf_line(pages[0], w.y_max) == "Item 1 Hammer 12.50" || items;
  }
  EXPECT_TRUE(box);
  EXPECT_TRUE(items);
  EXPECT_EQ(pdf_line(pages[1], pages[1].words.at(0).y_max), "Page two: condensed small print");
  for (const char* png : {"pages/page-1.png", "pages/page-2.png"}) {
    std::string bytes = read_file(dir + png);
    // The width and height read below end at byte 24 of the PNG header.
    ASSERT_GT(bytes.size(), 24u) << png;
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // 8.5 x 11 inches at 100 dots per inch.
    auto be32 = [&](size_t at) {
      // Without the casts a byte above 0x7f could be sign-extended and spoil the bits above it.
      // 850 is stored as 00 00 03 52: 3 * 256 + 82.
      return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
             (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 850u);
    EXPECT_EQ(be32(20), 1100u);
  }
}

TEST(Escp2Pdf, UsageAndBadInput) {
  std::string dir = scratch_dir();
  write_file(dir + "in.prn", "text");
  struct {
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {"", 2, "Usage: vellux-escp2pdf"},
      {"in.prn", 2, "no output"},
      {"--png", 2, "--png needs a value"},
      {"--dpi x in.prn out.pdf", 2, "--dpi wants a number"},
      {"--bogus in.prn out.pdf", 2, "unknown option --bogus"},
      {"in.prn a.pdf b.pdf", 2, "too many arguments"},
      {"missing.prn out.pdf", 1, "missing.prn: No such file or directory"},
      {". out.pdf", 1, ".: Is a directory"},
      {"in.prn nodir/out.pdf", 1, "nodir/out.pdf: No such file or directory"},
      {"--png nodir in.prn", 1, "nodir: No such file or directory"},
      {"in.prn ./in.prn", 1, "./in.prn: the input file itself"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.args);
    Ran r = run(dir, tool + " " + c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_file(dir + "in.prn"), "text");  // never written over
  {
    // A file the user may not read, and a folder where the output could go.
    // Run by an ordinary user: as root, user 65534 with a copy of the program
    // where that user reaches it.
    const SharedScratch shared;
    const std::string copy = shared.path() + "vellux-escp2pdf";
    std::filesystem::copy_file(tool, copy);
    write_file(shared.path() + "secret.prn", "x");
    std::filesystem::permissions(shared.path() + "secret.prn", std::filesystem::perms::none);
    std::filesystem::create_directory(shared.path() + "out");
    std::filesystem::permissions(shared.path() + "out", std::filesystem::perms::all);
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    Ran r = run(shared.path(), as_user + copy + " secret.prn out/never-written.pdf || { echo \"exit $?\" >&2; exit 1; }");
    EXPECT_NE(r.err.find("secret.prn: Permission denied"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("exit 1\n"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shared.path() + "out/never-written.pdf"));
  }

  Ran help = run(dir, tool + " --help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Usage:"), std::string::npos);
}

TEST(Escp2Pdf, AFileSizeLimitLeavesTheWholePagesReadable) {
  std::string dir = scratch_dir();
  std::string bytes;
  // Each form feed ends a page, whose second word is its number.
  for (int page = 1; page <= 200; ++page)
    bytes += "page " + std::to_string(page) + " " + std::string(70, static_cast<char>('a' + page % 26)) + "\x0c";
  write_file(dir + "many.prn", bytes);
  // 64 KB of output at most: writing fails with "File too large" part way.
  Ran r = run(dir, "ulimit -f 64; " + tool + " many.prn many.pdf");
  // Passing the limit raises SIGXFSZ, which by default kills the process; a plain exit with 1
  // shows that the tool met the write error instead.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("many.pdf: File too large"), std::string::npos) << r.err;
  bool ok = false;
  std::vector<PdfPageText> pages = pdf_text(dir + "many.pdf", &ok);
  ASSERT_TRUE(ok);
  ASSERT_GT(pages.size(), 0u);
  // Fewer than 200 pages proves that the limit struck before the end.
  ASSERT_LT(pages.size(), 200u);
  EXPECT_NE(r.err.find("kept the first " + std::to_string(pages.size()) + " pages"), std::string::npos)
      << r.err;
  // Index 0 must hold "1", index 1 "2" and so on: the kept pages are the first ones, without a
  // gap.
  for (size_t p = 0; p < pages.size(); ++p) EXPECT_EQ(pages[p].words.at(1).text, std::to_string(p + 1));
}

}  // namespace
}  // namespace vellux::test
