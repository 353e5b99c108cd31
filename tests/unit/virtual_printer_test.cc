// The virtual printer's pages read back from the PDF (pdftotext -bbox) and
// from PNG pictures, and its three targets: a numbered file in the home
// directory, a named file, a command.
#include "platform/printers/virtual_printer.hh"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/printers/escp.hh"
#include "platform/printers/page_drawing.hh"
#include "support/pdf_text.hh"
#include "unit/files_fixture.hh"

namespace vellux::platform {
namespace {

using namespace std::string_literals;
using test::pdf_text;
using test::PdfPageText;

// The s suffix keeps the zero bytes; as a plain literal the string would end at the first one. The
// literal is cut before the C because C is a hex digit and would otherwise be read as part of
// \x1b.
const std::string setup = "\x1b@\x1b~\x01\x1bO\x1b" "C\x42\x1bl\x00\x1bP\x1bx\x00"s;
// The form feed closes the last page without opening an empty one: the first case below ends with
// this string and expects a single page. There is no zero byte in it, so it needs no s.
const std::string job_end = "\x0c\x1b@";

// Prints `bytes` to a PDF at `path` in pieces, as the printer port does.
bool print_pdf(const std::string& path, const std::string& bytes, std::string& error,
               int* pages = nullptr) {
  // The part after "pdf:" is the file's path. The printer lives for one job here, so nothing
  // carries over from one call to the next.
  VirtualPrinter printer("pdf:" + path);
  if (!printer.start_job(error)) return false;
  // Pieces of seven bytes cut through escape sequences: the second piece of `setup` ends with an
  // ESC whose P comes first in the third. The printer has to keep its state between writes for the
  // pages to come out right.
  for (size_t at = 0; at < bytes.size(); at += 7) {
    size_t n = std::min<size_t>(7, bytes.size() - at);
    if (!printer.write(reinterpret_cast<const unsigned char*>(bytes.data()) + at, n, error))
      break;
  }
  // The job is finished even after a failed write, and the result comes from here alone. A caller
  // therefore learns of a write error only if finish_job reports it too, and `pages` is filled in
  // either way.
  bool ok = printer.finish_job(error);
  if (pages) *pages = printer.pages();
  return ok;
}

// "page baseline x text" of every word, in points to a tenth; a word's
// baseline lies 0.236 of the 12-point glyph height above its box's bottom.
std::vector<std::string> words_of(const std::vector<PdfPageText>& pages) {
  std::vector<std::string> out;
  for (size_t p = 0; p < pages.size(); ++p)
    for (const test::PdfWord& w : pages[p].words) {
      char line[64];
      // Rounding to a tenth makes the words comparable as plain strings. The first line's baseline
      // is 46 / 5 = 9.2 points down and the next ones follow 12 points apart, so the third line
      // gives 33.2.
      std::snprintf(line, sizeof line, "%zu %.1f %.1f ", p + 1, w.y_max - 0.236 * 12, w.x_min);
      out.push_back(line + w.text);
    }
  return out;
}

// The length of `sizes` is also the number of pages a case expects, so it can't be left empty like
// `words`.
struct PdfCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<double, double>> sizes;  // points, one per page
  std::vector<std::string> words;                // empty: not checked
};

TEST(VirtualPrinterPdf, PagesAndWordsReadBack) {
  std::string long_text;
  // 792 points at 12 a line are 66 lines, so 67 is the smallest count that needs a second page.
  for (int i = 1; i <= 67; ++i) long_text += "L" + std::to_string(i) + "\r\n";
  // A word's x is 18 points plus 7.2 for each column at 10 cpi: "world" in column 6 begins at 18 +
  // 43.2 = 61.2. Ten columns of margin are 60 points at 12 cpi and 72 at 10, hence 78.0 and 90.0.
  // The literals are cut wherever a letter after an escape could be taken for a hex digit.
  const std::vector<PdfCase> cases = {
      {"the editor's set-up: a letter page, text under two blank lines",
       setup + "\r\n\r\nHello world\r\n" + job_end, {{612, 792}},
       {"1 33.2 18.0 Hello", "1 33.2 61.2 world"}},
      {"a form of 4 inches, FF to the next page's top",
       "\x1b" "C\x00\x04" "A\x0c" "B"s, {{612, 288}, {612, 288}},
       {"1 9.2 18.0 A", "2 9.2 18.0 B"}},
      {"left margins of 10 columns at 12 and at 10 cpi",
       "\x1bM\x1bl\x0a" "elite\x1bP\r\n\x1bl\x0a" "pica"s, {{612, 792}},
       {"1 9.2 78.0 elite", "1 21.2 90.0 pica"}},
      {"code page 437 text as Unicode", "\xc9\xcd\xbb \x80\x81\x82 \xe0\xe1\xe2 \xfb\x7f"s,
       {{612, 792}}, {"1 9.2 18.0 \u2554\u2550\u2557", "1 9.2 46.8 \u00c7\u00fc\u00e9",
                      "1 9.2 75.6 \u03b1\u00df\u0393", "1 9.2 104.4 \u221a\u2302"}},
      {"the 67th line on the next page", long_text, {{612, 792}, {612, 792}}, {}},
      {"attributes keep the words whole",
       "\x1b" "Ebold\x1b" "F \x1bGtwice\x1bH \x1b-\x01under\x1b-\x00 \x1bx\x01" "nlq"s,
       {{612, 792}},
       {"1 9.2 18.0 bold", "1 9.2 54.0 twice", "1 9.2 97.2 under", "1 9.2 140.4 nlq"}},
  };
  std::string dir = test::scratch();
  for (const PdfCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    int pages = 0;
    ASSERT_TRUE(print_pdf(dir + "case.pdf", c.bytes, error, &pages)) << error;
    std::vector<PdfPageText> text = pdf_text(dir + "case.pdf");
    // The loop below indexes c.sizes by the page of the PDF, so a different count has to end the
    // test first.
    ASSERT_EQ(text.size(), c.sizes.size());
    // The printer's own count is held against the pages found in the file, so the two can't drift
    // apart unnoticed.
    EXPECT_EQ(pages, static_cast<int>(c.sizes.size()));
    for (size_t p = 0; p < text.size(); ++p) {
      EXPECT_NEAR(text[p].width, c.sizes[p].first, 0.01);
      EXPECT_NEAR(text[p].height, c.sizes[p].second, 0.01);
    }
    if (!c.words.empty()) {
      EXPECT_EQ(words_of(text), c.words);
    }
  }
}

TEST(VirtualPrinterPdf, LongTextKeepsEveryLine) {
  std::string bytes = setup;
  for (int i = 1; i <= 200; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  std::string dir = test::scratch();
  std::string error;
  ASSERT_TRUE(print_pdf(dir + "long.pdf", bytes + job_end, error)) << error;
  std::vector<PdfPageText> pages = pdf_text(dir + "long.pdf");
  ASSERT_EQ(pages.size(), 4u);  // 66 + 66 + 66 + 2
  // Counts over all pages and goes up only where a line has text. A lost line or one out of order
  // makes the next comparison fail, and a loss at the very end shows in the final 200.
  int n = 0;
  for (const PdfPageText& page : pages)
    for (int line = 0; line < 66; ++line) {
      // The reverse of words_of: the baseline of the line plus the depth below it gives the bottom
      // of the box, 9.2 + 2.8 = 12.0 for the first line of a page.
      std::string text = test::pdf_line(page, (line * 60 + 46) / 5.0 + 0.236 * 12);
      if (text.empty()) continue;
      EXPECT_EQ(text, "line " + std::to_string(++n));
    }
  EXPECT_EQ(n, 200);
}

// A page drawn as a PNG at 90 dots per inch (4 units a pixel), read back grey.
struct Picture {
  // Both sizes stay 0 when the picture can't be read. `grey` holds the rows from the top without
  // gaps, so pixel (x, y) is at y * width + x.
  int width = 0, height = 0;
  std::vector<unsigned char> grey;
  // The ink (255 - grey) in the pixel box [x0, x1) x [y0, y1).
  long ink(int x0, int y0, int x1, int y1) const {
    // The box is cut to the picture, so one that reaches over an edge counts just the part inside.
    // White adds 0 and black 255 a pixel.
    long sum = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        sum += 255 - grey[static_cast<size_t>(y) * width + x];
    return sum;
  }
  // The mean column of the ink in a band of rows.
  double ink_column(int x0, int y0, int x1, int y1) const {
    // Darker pixels weigh more: ink 255 in column 10 and 85 in column 14 give 3740 / 340 = 11. A
    // band without ink gives -1. Unlike ink(), this doesn't cut the box, so the caller must keep
    // it inside the picture.
    double sum = 0, weight = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int v = 255 - grey[static_cast<size_t>(y) * width + x];
        sum += v * x;
        weight += v;
      }
    return weight > 0 ? sum / weight : -1;
  }
};

Picture picture_of(const std::string& bytes) {
  // The bytes must make exactly one page. With none, at(0) throws instead of reading past the end.
  std::vector<EscpPage> pages = escp_pages(bytes);
  EXPECT_EQ(pages.size(), 1u);
  std::string path = test::scratch() + "page.png";
  std::string error;
  EXPECT_TRUE(write_page_png(pages.at(0), path, 90, error)) << error;
  png_image image{};
  // libpng's simplified interface wants the structure zeroed and the version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // The format is chosen after the header is read, which fills in the file's own, and before
  // PNG_IMAGE_SIZE, which works out the buffer from it. libpng then converts to one grey byte a
  // pixel.
  image.format = PNG_FORMAT_GRAY;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.grey.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without padding, which the index sums in Picture rely on.
  png_image_finish_read(&image, nullptr, p.grey.data(), 0, nullptr);
  return p;
}

// Pixel boxes of a printed line (10 cpi, 1/6 inch lines, 4 units a pixel).
int col_px(int column) { return (90 + 36 * column) / 4; }
// A line is 60 units, so 15 pixels; a column is 36 units, so 9. The left margin of 90 units is
// 22.5 pixels and is cut to 22.
int row_px(int line) { return line * 60 / 4; }

TEST(VirtualPrinterPng, TheSameDrawingInPictures) {
  // Line by line: draft, NLQ, draft emphasized, draft double-strike, NLQ
  // emphasized, italics, underline under blanks, slashed zero and plain.
  Picture p = picture_of(
      "HHHHHHHH\r\n\x1bx\x01HHHHHHHH\x1bx\x00\r\n\x1b" "EHHHHHHHH\x1b" "F\r\n"
      "\x1bGHHHHHHHH\x1bH\r\n\x1bx\x01\x1b" "EHHHHHHHH\x1b" "F\x1bx\x00\r\n"
      "\x1b" "4IIIIIIII\x1b" "5IIIIIIII\r\n\x1b-\x01" "a      b\x1b-\x00\r\n"
      "\x1b~\x01" "0\x1b~\x00 0\r\n\x1bK\x3c\x00"s + std::string(60, '\xff'));
  // 8.5 and 11 inches at 90 dots. A picture that couldn't be read has size 0 and ends the test
  // here, before ink_column reads its pixels.
  ASSERT_EQ(p.width, 765);
  ASSERT_EQ(p.height, 990);
  // Sums the ink of the eight cells of one line, a box of 72 by 15 pixels. The five lines hold the
  // same letters, so the sums differ by the way of printing alone. The bounds ask for a quarter
  // more ink rather than exact values.
  auto line_ink = [&](int line) { return p.ink(col_px(0), row_px(line), col_px(8), row_px(line + 1)); };
  long draft = line_ink(0), nlq = line_ink(1), emphasized = line_ink(2), twice = line_ink(3),
       nlq_emphasized = line_ink(4);
  EXPECT_GT(draft, 0);
  EXPECT_GT(nlq, draft * 5 / 4) << "draft prints in dots, lighter";
  EXPECT_GT(emphasized, draft * 5 / 4);
  EXPECT_GT(twice, draft * 5 / 4);
  EXPECT_GT(nlq_emphasized, nlq * 5 / 4);
  // Nothing outside the eight cells of the line.
  EXPECT_EQ(p.ink(col_px(9), 0, p.width, row_px(5)), 0);

  // Italics lean right: the top of the letters lies further right than the
  // bottom; upright letters do not.
  int top = row_px(5) + 1, bottom = row_px(5) + 11;
  // Compares the mean ink column of the letters' top three rows with that of the bottom three; a
  // positive result leans right. Seven of the eight italic letters are measured, and the upright
  // box starts at column 9, so the two cells where the styles meet are left out.
  double lean = p.ink_column(col_px(0), top, col_px(7), top + 3) -
                p.ink_column(col_px(0), bottom - 3, col_px(7), bottom);
  double upright = p.ink_column(col_px(9), top, col_px(16), top + 3) -
                   p.ink_column(col_px(9), bottom - 3, col_px(16), bottom);
  EXPECT_GT(lean, 0.5);
  EXPECT_LT(std::fabs(upright), 0.2) << upright;

  // The underline runs under the six blanks.
  int under = row_px(6) + (46 + 4) / 4;
  // The letters stand in columns 0 and 7 and the box covers columns 2 to 5, so ink found there can
  // only be the underline. The next check shows that the space above it is empty.
  EXPECT_GT(p.ink(col_px(2), under, col_px(6), under + 3), 0);
  EXPECT_EQ(p.ink(col_px(2), row_px(6), col_px(6), under - 1), 0);

  // The bit image: an inch of 8 dots, 1/9 inch high.
  EXPECT_GT(p.ink(col_px(0), row_px(8), col_px(0) + 90, row_px(8) + 10), 255L * 88 * 9);
  EXPECT_EQ(p.ink(col_px(0), row_px(8) + 11, col_px(0) + 90, row_px(9)), 0);
  EXPECT_EQ(p.ink(col_px(0) + 91, row_px(8), p.width, row_px(9)), 0);

  // The slashed zero has ink in its middle where the plain one is open.
  int middle = row_px(7) + 27 / 4;
  // Compares nine pixels in the middle of each zero; the plain one is in column 2, after a blank.
  // The added 100 keeps the check meaningful when the plain zero has no ink there at all, as twice
  // nothing would be passed by a single faint pixel.
  EXPECT_GT(p.ink(col_px(0) + 3, middle - 1, col_px(0) + 6, middle + 2),
            2 * p.ink(col_px(2) + 3, middle - 1, col_px(2) + 6, middle + 2) + 100);
}

TEST(VirtualPrinterPdf, GarbageIsDrawnWithoutHarm) {
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  uint32_t seed = 99;
  auto next = [&] {
    // The unsigned product wraps at 32 bits by definition. The top byte is returned because the
    // low bits of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  // ESC stands three times among the 25 bytes, so that sequences start often enough to reach the
  // code behind them.
  const std::string interesting = "\x1b\x1b\x1b\r\n\x0c\t\b\x0e\x0f@CJl3*W!E4-~x0\x01"s;
  std::string bytes;
  for (int i = 0; i < 30000; ++i) {
    // Half the draws pick from the list, the others take a second draw for a byte of any value.
    // The first draw is 70, which is below 128, and 70 % 25 = 20 picks the "-".
    unsigned r = next();
    bytes += r < 128 ? interesting[r % interesting.size()] : static_cast<char>(next());
  }
  std::vector<EscpPage> pages = escp_pages(bytes);
  ASSERT_FALSE(pages.empty());
  int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    // The inner block ends the life of `pdf` before the descriptor is closed, since PdfPages was
    // given the descriptor to write to.
    PdfPages pdf(fd);
    for (const EscpPage& page : pages) ASSERT_TRUE(pdf.add(page));
    EXPECT_TRUE(pdf.finish());
    EXPECT_EQ(pdf.pages(), static_cast<int>(pages.size()));
  }
  ::close(fd);
  std::string error;
  EXPECT_TRUE(write_page_png(pages[0], test::scratch() + "garbage.png", 20, error)) << error;
}

TEST(VirtualPrinterTargets, NamedFileIsReplacedByEachJob) {
  std::string dir = test::scratch();
  // The old content is far longer than the new PDF, so a file that was only written over from the
  // start would keep a tail of x.
  test::put(dir + "out.pdf", std::string(100000, 'x'));
  std::string error;
  ASSERT_TRUE(print_pdf(dir + "out.pdf", "one\x0ctwo\x0c", error)) << error;
  EXPECT_EQ(pdf_text(dir + "out.pdf").size(), 2u);
  ASSERT_TRUE(print_pdf(dir + "out.pdf", "three", error)) << error;
  std::vector<PdfPageText> pages = pdf_text(dir + "out.pdf");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].words.size(), 1u);
  EXPECT_EQ(pages[0].words[0].text, "three");
}

TEST(VirtualPrinterTargets, AnAbandonedJobKeepsItsWholePages) {
  std::string dir = test::scratch();
  VirtualPrinter printer("pdf:" + dir + "cut.pdf");
  std::string error;
  ASSERT_TRUE(printer.start_job(error)) << error;
  // Two pages are ended by form feeds and the third is still open. finish_job would keep such a
  // page, as "three" shows in the test above; abandon_job drops it.
  std::string text = "one\x0ctwo\x0cthree";
  ASSERT_TRUE(printer.write(reinterpret_cast<const unsigned char*>(text.data()), text.size(), error));
  printer.abandon_job();
  EXPECT_EQ(printer.pages(), 2);
  std::vector<PdfPageText> pages = pdf_text(dir + "cut.pdf");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].words.at(0).text, "two");
}

TEST(VirtualPrinterTargets, UnsetMakesTheNextFreeNumberedFileAtHome) {
  std::string home = test::scratch();
  const char* old = getenv("HOME");
  // The value is copied because the pointer from getenv may no longer hold once setenv changes the
  // variable.
  std::string saved = old ? old : "";
  setenv("HOME", home.c_str(), 1);
  // Number 1 is taken before the first job, so the jobs get 2 and 3, which is the job + 2 below.
  // The file's content is checked at the end to show that it wasn't touched.
  test::put(home + "vellux-print-1.pdf", "keep");
  VirtualPrinter printer("");
  EXPECT_TRUE(is_virtual_printer_setting(""));
  std::string error;
  EXPECT_TRUE(printer.ready(error)) << error;
  for (int job = 0; job < 2; ++job) {
    ASSERT_TRUE(printer.start_job(error)) << error;
    std::string text = "job " + std::to_string(job);
    ASSERT_TRUE(printer.write(reinterpret_cast<const unsigned char*>(text.data()), text.size(), error));
    ASSERT_TRUE(printer.finish_job(error)) << error;
    // HOME ends with a slash here, and the expected path has just that one before the file name.
    // The number is looked for at each job, not once for the printer.
    EXPECT_EQ(printer.target(), home + "vellux-print-" + std::to_string(job + 2) + ".pdf");
    EXPECT_EQ(printer.pages(), 1);
  }
  // HOME belongs to the whole process. A variable that wasn't set is removed again, as an empty
  // one would not be the same.
  if (old)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_EQ(test::get(home + "vellux-print-1.pdf"), "keep");
  EXPECT_EQ(pdf_text(home + "vellux-print-2.pdf").at(0).words.at(1).text, "0");
  EXPECT_EQ(pdf_text(home + "vellux-print-3.pdf").at(0).words.at(1).text, "1");
}

TEST(VirtualPrinterTargets, CommandGetsThePdfOnItsInput) {
  std::string dir = test::scratch();
  // What follows "pdf|" is run as a shell command, so the redirection works; the quotes keep the
  // path in one piece.
  VirtualPrinter printer("pdf|cat > '" + dir + "piped.pdf'");
  std::string error;
  ASSERT_TRUE(printer.ready(error)) << error;
  ASSERT_TRUE(printer.start_job(error)) << error;
  std::string text = "piped\x0cpages";
  ASSERT_TRUE(printer.write(reinterpret_cast<const unsigned char*>(text.data()), text.size(), error));
  ASSERT_TRUE(printer.finish_job(error)) << error;
  EXPECT_EQ(printer.pages(), 2);
  EXPECT_EQ(pdf_text(dir + "piped.pdf").size(), 2u);

  // The command has its input, output and error output and none of the
  // program's other files (ls opens the directory as 3).
  VirtualPrinter listing("pdf|ls /proc/self/fd > '" + dir + "fds'; cat > /dev/null");
  ASSERT_TRUE(listing.start_job(error)) << error;
  // No bytes are written, and the job still succeeds. The cat in the command reads the input to
  // its end, so the pipe doesn't break while the list of files is made.
  ASSERT_TRUE(listing.finish_job(error)) << error;
  EXPECT_EQ(test::get(dir + "fds"), "0\n1\n2\n3\n");
}

TEST(VirtualPrinterTargets, FailuresGiveTheSystemsMessage) {
  std::string dir = test::scratch();
  // `ready` and `starts` are the results expected from ready() and start_job(). The first four
  // settings fail in both; the others start well and fail by the end of the job. `message` need
  // only be a part of the error text.
  struct {
    std::string setting;
    bool ready, starts;
    std::string message;
  } cases[] = {
      {"pdf:" + dir + "missing/out.pdf", false, false, "missing/out.pdf: No such file or directory"},
      {"pdf:" + dir, false, false, ": Is a directory"},
      {"pdf:", false, false, "no file named"},
      {"pdf|", false, false, "no command named"},
      {"pdf:/dev/full", true, true, "/dev/full: No space left on device"},
      {"pdf|exit 3", true, true, "exit 3: exit status 3"},
      {"pdf|cat >/dev/null; echo no paper >&2; exit 1", true, true, "no paper (exit status 1)"},
      // A command that stops reading: the pipe breaks, the program lives on.
      {"pdf|exec 0<&-; exit 0", true, true, "Broken pipe"},
  };
  std::string many;
  // 300 pages of about 80 bytes, some 24 KB of printer data, so that a real amount of output meets
  // the failing target.
  for (int i = 0; i < 300; ++i) many += "page " + std::to_string(i) + " " + std::string(70, 'x') + "\x0c";
  for (auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // A setting counts as virtual by its form, even if nothing can be printed with it: "pdf:"
    // without a name is one too.
    EXPECT_TRUE(is_virtual_printer_setting(c.setting));
    VirtualPrinter printer(c.setting);
    std::string error;
    EXPECT_EQ(printer.ready(error), c.ready) << error;
    bool started = printer.start_job(error);
    EXPECT_EQ(started, c.starts) << error;
    if (started) {
      // The result is left aside because the failure may show up during the write or only later.
      // What must hold in both cases is that finish_job returns false and `error` has the message.
      printer.write(reinterpret_cast<const unsigned char*>(many.data()), many.size(), error);
      EXPECT_FALSE(printer.finish_job(error));
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  EXPECT_FALSE(is_virtual_printer_setting("/dev/usb/lp0"));
  EXPECT_FALSE(is_virtual_printer_setting("|lp -o raw"));
}

// A named pipe gets the PDF when something reads it; without a reader the
// job fails at once with the system's message instead of waiting for one.
TEST(VirtualPrinterTargets, ANamedPipeWithoutAReaderIsRefusedAtOnce) {
  std::string dir = test::scratch();
  const std::string fifo = dir + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    VirtualPrinter printer("pdf:" + fifo);
    std::string error;
    alarm(20);  // a start that waits for a reader ends the test here
    EXPECT_FALSE(printer.start_job(error));
    // Without this the pending alarm would end the process in the middle of a later test.
    alarm(0);
    EXPECT_NE(error.find("fifo: No such device or address"), std::string::npos) << error;
  }
  // Opening a pipe for reading waits for a writer unless O_NONBLOCK is given, and the writer comes
  // later in this same thread. Nothing is read until the job is over, so the PDF has to fit into
  // the pipe's buffer; one short line keeps it small.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string error;
  EXPECT_TRUE(print_pdf(fifo, setup + "through the pipe\r\n" + job_end, error)) << error;
  // Five zeroed bytes: four are read and the last one ends the string for the comparison.
  char head[5] = {};
  EXPECT_EQ(::read(reader, head, 4), 4);
  EXPECT_STREQ(head, "%PDF");
  ::close(reader);
}

TEST(VirtualPrinterTargets, AFullDiskLeavesAValidPdfOfTheWholePages) {
  std::string dir = test::scratch();
  // 96 KB is meant to hold some of the 100 pages but not all; the two bounds on `pages` below
  // check that it does.
  test::SmallDisk disk(dir + "disk", 96 * 1024);
  if (!disk.mounted) GTEST_SKIP() << "no tmpfs for the test";
  std::string bytes;
  for (int page = 1; page <= 100; ++page) {
    // Sets a form of five lines for the page, so five printed lines fill it and no form feed is
    // needed.
    bytes += "\x1b" "C\x05";
    for (int line = 0; line < 5; ++line) bytes += "page " + std::to_string(page) + " line " + std::to_string(line) + " " + std::string(60, 'a' + page % 26) + "\r\n";
  }
  std::string error;
  int pages = 0;
  EXPECT_FALSE(print_pdf(disk.dir + "/full.pdf", bytes, error, &pages));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  ASSERT_GT(pages, 0);
  ASSERT_LT(pages, 100);
  bool ok = false;
  // `ok` tells a PDF that was read properly from one that merely gave some text, which is the
  // point after a write was cut short.
  std::vector<PdfPageText> text = pdf_text(disk.dir + "/full.pdf", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(static_cast<int>(text.size()), pages);
  // The pages are numbered from 1 in their own text, so the number on the last one must equal the
  // count; a page lost on the way would make it larger.
  EXPECT_EQ(text.back().words.at(1).text, std::to_string(pages));
}

}  // namespace
}  // namespace vellux::platform
