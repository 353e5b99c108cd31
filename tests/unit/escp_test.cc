// The ESC/P interpreter: byte strings and the pages they must give.
#include "platform/printers/escp.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vellux::platform {
namespace {

using namespace std::string_literals;

// What the editor sends first with the default layout (66 lines, left
// margin 0, pica, draft).
const std::string setup = "\x1b@\x1b~\x01\x1bO\x1b" "C\x42\x1bl\x00\x1bP\x1bx\x00"s;

// The printed lines of the pages, one string each: "page y x: text", the
// runs of a line joined with blanks for whole empty cells between them,
// "[x]" before a run that starts elsewhere, "{w}" where the cell width
// changes (from 36, 10 characters per inch).
std::vector<std::string> layout(const std::vector<EscpPage>& pages) {
  // Positions are in 1/360 inch: a pica cell is 36 wide, a line at 1/6 inch is 60 high, and a form
  // of 66 lines is 3960. The left edge of printing is at x 90, so unmoved text starts there.
  std::vector<std::string> out;
  for (size_t p = 0; p < pages.size(); ++p) {
    // The map sorts by y, so lines come out from top to bottom whatever order they were printed
    // in. It holds pointers into pages, which stays unchanged while they are used.
    std::map<int, std::vector<const EscpRun*>> lines;
    for (const EscpRun& r : pages[p].runs) lines[r.y].push_back(&r);
    for (auto& [y, runs] : lines) {
      // Within a line the runs are ordered by x, because a carriage return or a position command
      // can print further left than an earlier run.
      std::sort(runs.begin(), runs.end(), [](auto a, auto b) { return a->x < b->x; });
      std::string text;
      int end = runs[0]->x;
      int advance = 36;
      for (const EscpRun* r : runs) {
        int gap = r->x - end;
        // The gap is measured in cells of the run that follows. After "a" ends at 126, a tab to
        // 378 leaves 252, which is 7 blanks. A gap that is no whole number of cells, or an overlap
        // with a negative gap, is shown as a position in brackets.
        if (gap > 0 && gap % r->advance == 0)
          text += std::string(static_cast<size_t>(gap / r->advance), ' ');
        else if (gap != 0)
          text += "[" + std::to_string(r->x) + "]";
        if (r->advance != advance) text += "{" + std::to_string(r->advance) + "}";
        advance = r->advance;
        text += r->text;
        // The end is worked out from the length and cell width of the run, so the next gap counts
        // from the last printed cell.
        end = r->x + static_cast<int>(r->text.size()) * r->advance;
      }
      out.push_back(std::to_string(p + 1) + " " + std::to_string(y) + " " +
                    std::to_string(runs[0]->x) + ": " + text);
    }
  }
  return out;
}

std::vector<int> heights(const std::vector<EscpPage>& pages) {
  std::vector<int> h;
  for (const EscpPage& p : pages) h.push_back(p.height);
  return h;
}

// The first run holding `text`.
const EscpRun* find_run(const std::vector<EscpPage>& pages, const std::string& text) {
  // The text must match a whole run, not a part of it, and the first match counts. The pointer is
  // valid as long as the caller's pages live; the result is null when no run fits.
  for (const EscpPage& p : pages)
    for (const EscpRun& r : p.runs)
      if (r.text == text) return &r;
  return nullptr;
}

struct LayoutCase {
  const char* name;
  // Streams contain zero bytes, so the tables use the s suffix, which keeps them. Literals are
  // split after a hex escape when a hex digit follows: "\x1bC" in one piece would take the C as
  // part of the number.
  std::string bytes;
  std::vector<int> heights;  // one per page
  // An empty list here means that the lines are not compared, unless the stream is empty too; then
  // no lines are expected.
  std::vector<std::string> lines;
};

TEST(EscpInterpreter, LaysOutLinesPagesAndMargins) {
  std::string sixty_six;
  for (int i = 1; i <= 67; ++i) sixty_six += "L" + std::to_string(i) + "\r\n";
  // Margins and tab stops are stored as distances, not as columns. ESC l 5 in pica gives 90 + 5 *
  // 36 = 270, in 12 cpi 90 + 5 * 30 = 240, and the second stays at 240 after the return to pica.
  // With ESC Q 5 the margin is at 270, so two double-width cells of 72 fit and the third character
  // wraps.
  const std::vector<LayoutCase> cases = {
      {"the editor's set-up, two top margin lines", setup + "\r\n\r\nHello world\r\n\x0c\x1b@",
       {3960}, {"1 120 90: Hello world"}},
      {"an empty stream gives no page", "", {}, {}},
      {"FF on an unused page gives a blank sheet, nothing after it no page",
       setup + "\x0c\x1b@", {3960}, {}},
      {"LF returns to the left margin, CR alone stays on the line", "ab\ncd\rx\r\n",
       {3960}, {"1 0 90: ab", "1 60 90: cd[90]x"}},
      {"left margin in columns of the pitch when it was set",
       "\x1bl\x05" "a\r\n\x1bM\x1bl\x05" "b\x1bP\r\nc\r\n"s, {3960},
       {"1 0 270: a", "1 60 240: {30}b", "1 120 240: c"}},
      {"ESC C n: the form in lines; LF past its last line goes to the next page",
       "\x1b" "C\x02" "one\r\ntwo\r\nthree\r\n"s, {120, 120}, {"1 0 90: one", "1 60 90: two", "2 0 90: three"}},
      {"ESC C 0 n: the form in inches", "\x1b" "C\x00\x02" "x\x0c" "y"s, {720, 720},
       {"1 0 90: x", "2 0 90: y"}},
      {"FF goes to the next page's top at the left margin", "\x1bl\x02" "a\x0c" "b\x0c\x0c" "c"s,
       {3960, 3960, 3960, 3960}, {"1 0 162: a", "2 0 162: b", "4 0 162: c"}},
      {"no line lost at a page boundary: 67 lines on 66-line forms", sixty_six, {3960, 3960},
       {}},
      {"line spacing: ESC 0 (1/8), ESC 3 n (n/180), ESC A n (n/60), ESC 2 (1/6)",
       "\x1b" "0a\nb\n\x1b" "3\x1e" "c\n\x1b" "A\x0c" "d\n\x1b" "2e\nf"s, {3960},
       {"1 0 90: a", "1 45 90: b", "1 90 90: c", "1 150 90: d", "1 222 90: e", "1 282 90: f"}},
      {"ESC J n feeds n/180 inch and keeps the column", "ab\x1bJ\x1e" "cd"s, {3960},
       {"1 0 90: ab", "1 60 162: cd"}},
      {"pitches: 10, 12, 15 cpi, condensed, double width, SO for one line",
       "a\x1bM" "b\x1bg" "c\x1bP\x0f" "d\x12\x1bW\x01" "e\x1bW\x00\x0e" "f\ng"s, {3960},
       {"1 0 90: a{30}b{24}c{21}d{72}ef", "1 60 90: g"}},
      {"HT: every 8 columns, or the stops of ESC D", "a\tb\r\n\x1b" "D\x03\x0a\x00\tx\ty\tz"s,
       {3960}, {"1 0 90: a       b", "1 60 198: x      yz"}},
      {"BS steps back one column, not past the margin", "\bab\bc\r\n", {3960},
       {"1 0 90: ab[126]c"}},
      {"ESC Q: text past the right margin goes on the next line (SO ends there)",
       "\x1bQ\x05" "abcdefg\r\n\x0e" "abcd"s, {3960},
       {"1 0 90: abcde", "1 60 90: fg", "1 120 90: {72}ab", "1 180 90: cd"}},
      {"BEL, NUL and unknown controls print nothing", "a\x07\x00\x01\x1c" "b"s, {3960},
       {"1 0 90: ab"}},
      {"unknown ESC and one byte; known sequences skipped whole with their data (the bit"
       " images move the head on)",
       "\x1bzA\x1b*\x00\x03\x00XYZ\x1bK\x02\x00QQ\x1b(X\x02\x00" "ab\x1bk\x01\x1bR\x03ok"s,
       {3960}, {"1 0 90: A[156]ok"}},
      {"ESC $ absolute and ESC \\ relative positions", "a\x1b$\x3c\x00" "b\x1b\\\xf6\xff" "c"s,
       {3960}, {"1 0 90: a         b[456]c"}},
      {"code page 437 graphics table, ESC 7 and ESC 6, ESC t 0 italic table",
       "\xc9\xcd\x80\x9f\x1b" "7\x80\x1b" "6\x81\x1bt\x00\xc1\x80\x1bt\x01\xc1"s, {3960},
       {"1 0 90: \xc9\xcd\x80\x9f\x81" "A\xc1"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One call takes the complete stream and finishes it. A last page without a formfeed is still
    // returned, while a reset after the last formfeed adds none.
    std::vector<EscpPage> pages = escp_pages(c.bytes);
    EXPECT_EQ(heights(pages), c.heights);
    if (!c.lines.empty() || c.bytes.empty()) {
      EXPECT_EQ(layout(pages), c.lines);
    }
    // The width is fixed at 3060, which is 8.5 inches, whatever margins or form length the stream
    // sets.
    for (const EscpPage& p : pages) EXPECT_EQ(p.width, 3060);
  }
}

TEST(EscpInterpreter, EveryLineOfALongTextOnItsPage) {
  std::string text;
  for (int i = 1; i <= 67; ++i) text += "L" + std::to_string(i) + "\r\n";
  std::vector<std::string> lines = layout(escp_pages(text));
  ASSERT_EQ(lines.size(), 67u);
  EXPECT_EQ(lines[0], "1 0 90: L1");
  EXPECT_EQ(lines[65], "1 3900 90: L66");
  EXPECT_EQ(lines[66], "2 0 90: L67");
}

TEST(EscpInterpreter, TheEditorsTwoPageJob) {
  // 61 lines with the defaults in Text mode: top margin 2, 60 lines, the
  // page number after 38 blanks, FF; the last page filled up.
  std::string job = setup;
  for (int page = 1; page <= 2; ++page) {
    // The two empty lines are the top margin and put the first text line at y 120; the sixtieth is
    // then at 120 + 59 * 60 = 3660.
    job += "\r\n\r\n";
    int lines = page == 1 ? 60 : 1;
    for (int i = 1; i <= lines; ++i) job += "line " + std::to_string((page - 1) * 60 + i) + "\r\n";
    // The short page is filled up with empty lines so that its page number lands at y 3720, the
    // same height as on the full page.
    for (int i = lines; i < 60; ++i) job += "\r\n";
    job += std::string(38, ' ') + "-" + std::to_string(page) + "-\x0c";
  }
  // The closing reset comes after the last formfeed and must not open a third page.
  job += "\x1b@";
  std::vector<EscpPage> pages = escp_pages(job);
  ASSERT_EQ(heights(pages), (std::vector<int>{3960, 3960}));
  std::vector<std::string> lines = layout(pages);
  // 60 lines and a page number on the first page, 1 line and a page number on the second; the
  // empty lines leave no runs and so do not count.
  ASSERT_EQ(lines.size(), 63u);
  EXPECT_EQ(lines[0], "1 120 90: line 1");
  EXPECT_EQ(lines[59], "1 3660 90: line 60");
  EXPECT_EQ(lines[60], "1 3720 90: " + std::string(38, ' ') + "-1-");
  EXPECT_EQ(lines[61], "2 120 90: line 61");
  EXPECT_EQ(lines[62], "2 3720 90: " + std::string(38, ' ') + "-2-");
}

TEST(EscpInterpreter, AttributesOnAndOff) {
  // Each attribute is switched on for one short text and off again, so one that leaks shows up in
  // the next. ESC ! sets several at once: 0xD9 is 0x80 + 0x40 + 0x10 + 0x08 + 0x01, which gives
  // underline, italic, double strike, emphasized and the 30 wide cell; ESC ! 0 clears them
  // together.
  std::vector<EscpPage> pages = escp_pages(
      "\x1b" "Ea\x1b" "F\x1bGb\x1bH\x1b" "4c\x1b" "5\x1b-\x01" "d e\x1b-\x00\x1bx\x01" "f\x1bx\x00"
      "\x1b~\x01" "0\x1b~\x00" "0\x1b!\xd9" "g\x1b!\x00h"s);
  struct {
    const char* text;
    unsigned attributes;
    int advance;
  } expect[] = {{"a", escp_emphasized, 36},
                {"b", escp_double_strike, 36},
                {"c", escp_italic, 36},
                {"d e", escp_underline, 36},
                {"f", escp_nlq, 36},
                {"0", escp_slashed_zero, 36},
                {"h", 0, 36},
                {"g", escp_underline | escp_italic | escp_double_strike | escp_emphasized, 30}};
  for (auto& e : expect) {
    SCOPED_TRACE(e.text);
    // The text is the key for the lookup. "0" is printed twice, and the first one, with the slash,
    // is found; "d e" as one run shows that the blank is underlined too.
    const EscpRun* r = find_run(pages, e.text);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->attributes, e.attributes);
    EXPECT_EQ(r->advance, e.advance);
  }
}

TEST(EscpInterpreter, BitImagesKeepTheirDotsAndMoveTheHead) {
  // The byte count after an image command is in columns, not bytes: two columns of 24 dots take 6
  // bytes. The head moves by the columns: 3 columns at 60 an inch are 18 units, so "c" stands at
  // 162 + 18 = 180. The two data bytes of the unknown mode are skipped without moving, which
  // leaves "y" at 94.
  std::string bytes = "ab\x1bK\x03\x00\x80\x01\xff" "c\r\n"
                      "\x1b*\x27\x02\x00\x01\x02\x03\x04\x05\x06\x1b*\x08\x02\x00\x11\x22y\r\n"
                      "\x1bQ\x02\x1bK\xc8\x00"s + std::string(200, '\xff') + "d";
  std::vector<EscpPage> pages = escp_pages(bytes);
  ASSERT_EQ(pages.size(), 1u);
  const std::vector<EscpImage>& images = pages[0].images;
  ASSERT_EQ(images.size(), 3u);
  // ESC K: 60 columns an inch, 8 dots 1/72 inch apart.
  EXPECT_EQ(images[0].x, 162);
  EXPECT_EQ(images[0].y, 0);
  EXPECT_EQ(images[0].dpi, 60);
  EXPECT_EQ(images[0].dots, 8);
  EXPECT_EQ(images[0].dot_pitch, 5);
  EXPECT_EQ(images[0].columns, 3);
  EXPECT_EQ(images[0].data, "\x80\x01\xff");
  // ESC * 39: 180 columns an inch, 24 dots 1/180 inch apart; mode 8 is unknown and skipped.
  EXPECT_EQ(images[1].x, 90);
  EXPECT_EQ(images[1].y, 60);
  EXPECT_EQ(images[1].dpi, 180);
  EXPECT_EQ(images[1].dots, 24);
  EXPECT_EQ(images[1].dot_pitch, 2);
  EXPECT_EQ(images[1].data, "\x01\x02\x03\x04\x05\x06");
  // Past the right margin (2 columns, 1/5 inch) the columns are dropped.
  EXPECT_EQ(images[2].columns, 12);
  EXPECT_EQ(images[2].data.size(), 12u);
  EXPECT_EQ(layout(pages), (std::vector<std::string>{"1 0 90: ab[180]c", "1 60 94: y",
                                                     "1 180 90: d"}));
}

TEST(EscpInterpreter, FormLengthChangedOnAPageInUseTakesEffectOnTheNext) {
  std::vector<EscpPage> pages = escp_pages("a\x1b" "C\x05\x0c" "b\x1b@\x0c" "c"s);
  // The first page was already started when the length changed, so it keeps 3960, and the
  // following ones get 5 * 60 = 300. The third page is 300 as well, because the reset before it
  // does not restore the form length.
  EXPECT_EQ(heights(pages), (std::vector<int>{3960, 300, 300}));
}

TEST(EscpInterpreter, AnySplitOfTheBytesGivesTheSamePages) {
  // The stream mixes commands whose data look like text, such as the image bytes "123456". If the
  // interpreter lost count when a command is cut in two, those letters would appear on the page.
  std::string bytes = setup + "\x1b" "3\x14" "ab\x1b*\x21\x02\x00" "123456\x1b" "D\x04\x00\tc\x1b.\x01\x01\x01\x08\x10\x00\x02" "xyz\xf4q" "de\x1b&\x00\x41\x42\x00\x01\x00" "abc\x00\x02\x00" "abcdefx\x0c" "end"s;
  std::vector<std::string> whole = layout(escp_pages(bytes));
  // The result in one piece is checked against fixed lines first; comparing just the two runs
  // would miss an error that both share.
  EXPECT_EQ(whole, (std::vector<std::string>{"1 0 90: ab  cdex", "2 0 90: end"}));
  EscpInterpreter one_by_one;
  // With one byte per call, the state of a half-read command has to survive between calls to
  // feed(). finish() must come before pages() is read.
  for (unsigned char c : bytes) one_by_one.feed(&c, 1);
  one_by_one.finish();
  EXPECT_EQ(layout(one_by_one.pages()), whole);
}

TEST(EscpInterpreter, GarbageNeverCrashesOrRunsAway) {
  // Deterministic random streams, heavy in ESC and the bytes that follow it.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The unsigned product wraps at 2^32, which is well defined. The top byte is used because the
    // low bits of such a generator repeat after short periods.
    return seed >> 24;
  };
  const std::string interesting = "\x1b\x1b\x1b\r\n\x0c\t\b\x0e\x0f@CJl3*KD.(&$\\!Q0\x00\x01\xff"s;
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
      unsigned r = next();
      // 96 of 256 values, 37.5 per cent, pick from the list of bytes that start or continue
      // commands; the rest are arbitrary bytes.
      bytes += r < 96 ? interesting[r % interesting.size()] : static_cast<char>(next());
    }
    EscpInterpreter printer;
    // Fed in pieces of varying size, as a printer port would.
    for (size_t at = 0; at < bytes.size();) {
      // A piece has 1 to 64 bytes, cut to what remains, so the loop moves on and does not read
      // past the end. Commands get split at changing places.
      size_t n = std::min<size_t>(bytes.size() - at, 1 + next() % 64);
      printer.feed(reinterpret_cast<const unsigned char*>(bytes.data()) + at, n);
      at += n;
    }
    printer.finish();
    size_t glyphs = 0;
    // A few bytes must not be able to produce a flood of pages, so there may be no more pages than
    // bytes.
    ASSERT_LE(printer.pages().size(), bytes.size());
    for (const EscpPage& p : printer.pages()) {
      ASSERT_GT(p.height, 0);
      // 22 * 360 is 22 inches, the upper limit for a form length however large the number in the
      // stream is.
      ASSERT_LE(p.height, 22 * 360);
      for (const EscpRun& r : p.runs) {
        ASSERT_GE(r.y, 0);
        ASSERT_LT(r.y, p.height);
        ASSERT_GE(r.x, 90);
        // The limit is the left edge plus 8 inches of printing width, 2880, with 72, one
        // double-width pica cell, as tolerance.
        ASSERT_LE(r.x, 90 + 2880 + 72);
        glyphs += r.text.size();
      }
    }
    // Together with the page limit this bounds the output: a stream cannot print more characters
    // than it has bytes.
    ASSERT_LE(glyphs, bytes.size());
  }
}

}  // namespace
}  // namespace vellux::platform
