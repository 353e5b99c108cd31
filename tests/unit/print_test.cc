// The print engine: the byte stream of each case compared byte for byte with
// what the printer must receive, written to a file target; the alerts, the
// starting page, pausing, single sheets, blocks, and failing targets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "blocks/blocks.hh"
#include "edit/modes.hh"
#include "platform/printer.hh"
#include "platform/printers/target.hh"
#include "print/print.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "unit/files_fixture.hh"

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

// The pieces of the expected streams.
std::string setup(int page = 66, int margin = 8, bool pica_pitch = false, bool near_letter = false) {
  // The literal is split before "C" because C is a hex digit and would otherwise be read as part
  // of the \x1b escape. The 9 counts the bytes up to and including that C; the page length follows
  // it as one raw byte, so 66 goes out as the character "B".
  std::string s("\x1b@\x1b~\x01\x1bO\x1b" "C", 9);
  s += static_cast<char>(page);
  s += "\x1bl";
  s += static_cast<char>(margin);
  s += pica_pitch ? "\x1bP" : "\x1bM";
  // The explicit length 3 keeps the zero byte of the second choice: built from a plain C string,
  // the text would stop before it.
  s += std::string(near_letter ? "\x1bx\x01" : "\x1bx\x00", 3);
  return s;
}
// Stands for n blank lines, or for the paper feed of a top margin; zero gives an empty string.
std::string crlf(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}
// The number has no line end of its own: whatever follows, a form feed, blank lines or the end of
// the job, comes directly after the closing dash.
std::string page_number(int n) { return std::string(38, ' ') + "-" + std::to_string(n) + "-"; }
// Line numbers count from 1 and both ends are included, so printed(text, 61, 61) is the one line
// text[60]. The range is not checked against the size of the text.
std::string printed(const Lines& lines, int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += lines[static_cast<size_t>(i - 1)] + "\r\n";
  return s;
}
const std::string ff = "\x0c";
// Holds the form feed of the last page, so an expected stream must not add ff in front of it.
const std::string end_of_job = "\x0c\x1b@";

Lines numbered(int n) {
  Lines lines;
  for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The end of every script: the line-by-line key reads find nothing, and an
// alert that comes after them is answered with Enter.
const std::string then_enter = "wait 30000\nkey enter\nwait 30000\n";

// A fresh editor whose printer is the file `out` in a scratch directory; the
// script answers the questions first.
struct Printer {
  std::string dir, out;
  // The target is set before the editor starts and the text is put in afterwards. A test changes
  // settings such as text_mode or top_margin only once this has run, since fresh_editor puts them
  // back: the second half of the first test relies on text_mode being off again.
  explicit Printer(const std::string& script = "", const Lines& text = {}) {
    dir = test::scratch();
    out = dir + "printer.prn";
    setenv("VELLUX_PRINTER", out.c_str(), 1);
    test::fresh_editor(script + then_enter);
    test::set_text(text);
  }
  // Clears the variable even when the test has pointed it at another target, so that the setting
  // does not reach the next test.
  ~Printer() { unsetenv("VELLUX_PRINTER"); }
  // Reads the file at the moment of the call. "<missing>" is the answer when no file was ever
  // created, which is how tests tell "nothing sent" from an empty job.
  std::string bytes() const { return test::get(out); }
};

std::vector<std::string> alert_texts() {
  std::vector<std::string> out;
  for (const auto& a : test::events("alert")) out.push_back(a["text"]);
  return out;
}

TEST(PrintStream, SixtyOneLinesInTextModeAndNot) {
  const Lines text = numbered(61);
  {
    Printer p("key enter\n", text);  // the starting page as offered: 1
    text_mode = true;
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 60) + page_number(1) + ff + crlf(2) +
                             printed(text, 61, 61) + crlf(59) + page_number(2) + end_of_job);
    // Pages 1 and 2 were numbered, so print_page is left at the next number.
    EXPECT_EQ(print_page, 3);
    EXPECT_TRUE(printer_ok);
  }
  {
    Printer p("", text);
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 60) + ff + crlf(2) + printed(text, 61, 61) + end_of_job);
    EXPECT_EQ(print_page, 2);
  }
}

TEST(PrintStream, ForcedPageBreakFillsThePage) {
  Lines text = numbered(12);
  text[9] = "\x0c";  // the 10th line holds only the form feed marker
  {
    Printer p("key enter\n", text);
    text_mode = true;
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 9) + crlf(51) + page_number(1) + ff + crlf(2) +
                             printed(text, 11, 12) + crlf(58) + page_number(2) + end_of_job);
  }
  {
    // Outside Text mode the page simply ends after the marker's line.
    Printer p("", text);
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 9) + crlf(1) + ff + crlf(2) + printed(text, 11, 12) +
                             end_of_job);
  }
  {
    // Text before the marker on its line comes after the filling blank lines.
    Printer p("key enter\n", {"ab\x0c" "cd", "x"});
    text_mode = true;
    // With three lines to a page, the first holds two blank lines and then "abcd", joined where
    // the marker stood; the second holds "x" and two blank lines.
    text_length = 3;
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + crlf(2) + "abcd\r\n" + page_number(1) + ff + crlf(2) + "x\r\n" +
                             crlf(2) + page_number(2) + end_of_job);
  }
}

TEST(PrintStream, MarkersToggleAcrossTheJobAndAreNeverSent) {
  Printer p("", {"a\xf0" "b\xf0" "c", "x\xf0y", "z", "\xe6u\xe6 \xf7i\xf7", "\x1b\x07\x01 kept"});
  print_text_command();
  // The lone marker in "x\xf0y" switches its style on, and no off sequence follows at the line end
  // or before the end of the job. The length 15 is needed because the underline-off sequence
  // contains a zero byte. Escape and control bytes already in the text pass through as they are.
  EXPECT_EQ(p.bytes(), setup() + crlf(2) + "a\x1bGb\x1bHc\r\n" + "x\x1bGy\r\n" + "z\r\n" +
                           std::string("\x1b-\x01u\x1b-\x00 \x1b" "4i\x1b" "5\r\n", 15) + "\x1b\x07\x01 kept\r\n" +
                           end_of_job);
}

TEST(PrintStream, MarkersAnywhereInALongLine) {
  // Each marker at every place of a 20-byte line, among other high bytes and
  // control codes that pass unchanged.
  const std::string filler = "ab\x82\xe5\xe7\xf1\xff\x01" "cdefghijklmnopq";
  // Only the "on" sequence is listed: each line holds its marker once, and every placement starts
  // with a fresh editor, so the style is never already on.
  struct Marker {
    char byte;
    std::string on;
  } markers[] = {{'\xf0', "\x1bG"}, {'\xe6', std::string("\x1b-\x01", 3)}, {'\xf7', "\x1b" "4"}};
  for (const Marker& m : markers) {
    // The line is 19 bytes of filler plus the marker, so 0 puts the marker first and 19 puts it
    // last. The filler holds \xe5, \xe7 and \xf1, direct neighbours of the marker values, which
    // must not be taken for markers.
    for (size_t at = 0; at < 20; ++at) {
      const std::string line = filler.substr(0, at) + m.byte + filler.substr(at, 19 - at);
      Printer p("", {line, "x"});
      top_margin = 0;
      print_text_command();
      EXPECT_EQ(p.bytes(), setup() + filler.substr(0, at) + m.on + filler.substr(at, 19 - at) + "\r\nx\r\n" +
                               end_of_job)
          << at;
    }
  }
  // The form feed marker is dropped wherever it stands, the two parts of its line are joined, and
  // the page ends after that line. With at = 2 the line begins "ab" and goes on with the rest of
  // the filler before the line end.
  for (size_t at = 0; at < 20; ++at) {
    Printer p("", {filler.substr(0, at) + '\x0c' + filler.substr(at, 19 - at), "x"});
    top_margin = 0;
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + filler.substr(0, at) + filler.substr(at, 19 - at) + "\r\n" + ff + "x\r\n" +
                             end_of_job)
        << at;
  }
}

TEST(PrintStream, ShortSheetsGetNoFormFeedBetweenPages) {
  // Page length 62 = text length 60 + top margin 2: the printer's own page
  // length moves the paper; the page number is printed only at the end, with
  // the number the job started with.
  const Lines text = numbered(61);
  Printer p("key enter\n", text);
  text_mode = true;
  page_length = 62;
  print_text_command();
  EXPECT_EQ(p.bytes(), setup(62) + crlf(2) + printed(text, 1, 60) + crlf(2) + printed(text, 61, 61) + crlf(59) +
                           page_number(1) + end_of_job);
  EXPECT_EQ(print_page, 2);
}

TEST(PrintStream, SettingsInTheSetUp) {
  Printer p("", {"x", "y"});
  page_length = 72;
  left_margin = 2;
  pica = true;
  nlq = true;
  top_margin = 0;
  print_text_command();
  // All four settings differ from the defaults of setup(), so each must reach its own place in the
  // stream; a top margin of 0 puts "x" right after the set-up.
  EXPECT_EQ(p.bytes(), setup(72, 2, true, true) + "x\r\ny\r\n" + end_of_job);
}

TEST(PrintStream, SingleSheetsBeepAndWaitBetweenPages) {
  const Lines text = numbered(61);
  {
    Printer p("key enter\nwait 60\nkey enter\n", text);  // the starting page, 60 lines, then Cont
    text_mode = true;
    fanfold = false;
    print_text_command();
    // The beep comes after the form feed that ejects the finished sheet and before the top margin
    // of the next one, so nothing of page 2 is sent until the alert has been answered.
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 60) + page_number(1) + ff + "\x07" + crlf(2) +
                             printed(text, 61, 61) + crlf(59) + page_number(2) + end_of_job);
    EXPECT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Insert next sheet ... "}));
    const auto alert = test::events("alert")[0];
    EXPECT_EQ(alert["icon"], 3);
    EXPECT_EQ(alert["buttons"], "_Cont|_Abort");
    EXPECT_TRUE(test::events("bell").empty());  // the printer's beeper is the sound
  }
  {
    Printer p("wait 60\nkey a\n", text);  // Abort at the next sheet
    fanfold = false;
    print_text_command();
    // Abort at the sheet change still sends the end of the job, unlike Abort after Esc in the next
    // test.
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 60) + ff + "\x07" + end_of_job);
  }
}

TEST(PrintStream, EscPausesAndAbortStopsAtOnce) {
  const Lines text = numbered(5);
  {
    Printer p("wait 1\nkey esc\nkey a\n", text);  // Esc read after line 2
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 2));
    EXPECT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Printing paused ... "}));
    EXPECT_EQ(test::events("alert")[0]["icon"], 2);
    EXPECT_EQ(test::events("tone").size(), 3u);  // the attention signal
    EXPECT_EQ(test::events("pointer").back()["shape"], 0);
  }
  {
    Printer p("key esc\nkey enter\nkey x\n", text);  // Cont; another key is ignored
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 5) + end_of_job);
  }
}

TEST(PrintStream, StartingPage) {
  const Lines text = numbered(3);
  {
    Printer p("key del\ntype 7\nkey enter\n", text);
    text_mode = true;
    text_length = 2;
    print_text_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, 1, 2) + page_number(7) + ff + crlf(2) +
                             printed(text, 3, 3) + crlf(1) + page_number(8) + end_of_job);
    EXPECT_EQ(print_page, 9);
  }
  // No number from 1 to 999: nothing is sent and print_page becomes 0.
  for (const char* answer :
       {"key esc\nkey enter\n", "key del\ntype 0\nkey enter\n", "key del\ntype -5\nkey enter\n", "type x\nkey enter\n"}) {
    Printer p(answer, text);
    text_mode = true;
    print_text_command();
    EXPECT_EQ(p.bytes(), "<missing>") << answer;
    EXPECT_EQ(print_page, 0) << answer;
    // The character at index 5 is "x" only in "type x"; the "key ..." answers have "s" or "e"
    // there. So just the answer that is not a number at all raises an alert, while Esc, 0 and -5
    // are refused silently.
    EXPECT_EQ(alert_texts().size(), answer[5] == 'x' ? 1u : 0u) << answer;  // check_number's own alert
  }
}

TEST(PrintStream, StartingPagePanelAndTheBusyPointer) {
  // The capture step stands before Enter, so the picture is taken while the question is still
  // open.
  Printer p(std::string(test::capture_step) + "key enter\n", numbered(2));
  text_mode = true;
  print_page = 12;
  const auto before = test::screen_pixels();
  test::start_capturing();
  print_text_command();
  // The panel must be gone without a trace once the command returns.
  EXPECT_EQ(test::screen_pixels(), before);
  ASSERT_EQ(test::captures().size(), 1u);
  test::show_capture(0);
  EXPECT_EQ(test::pixel(205, 20), 15);  // the raised frame of (204, 20)-(420, 54)
  EXPECT_EQ(test::pixel(421, 55), 0);
  EXPECT_EQ(test::pixel(210, 30), 4);   // red inside
  // The pixel array is row by row, 640 to a row. This point lies just right of the panel and must
  // be untouched while the panel is up.
  EXPECT_EQ(test::pixel(424, 30), before[30 * 640 + 424]);
  EXPECT_EQ(test::text_at(216, 47, 21, 14), "Enter Starting Page: ");  // row 3, column 28
  // The prompt's 21 characters of 8 pixels end at 216 + 168 = 384, where the offered number 12
  // begins.
  EXPECT_EQ(test::text_at(384, 47, 1, 4), "1");   // the cursor cell, red on yellow
  EXPECT_EQ(test::text_at(392, 47, 1, 14), "2");
  EXPECT_EQ(test::events("tone").size(), 3u);  // the attention signal first
  const auto pointers = test::events("pointer");
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[0]["shape"], 2);
  EXPECT_EQ(pointers[1]["shape"], 0);
  EXPECT_EQ(print_page, 13);
}

TEST(PrintStream, BlocksPrintTheirLinesAndAreUnmarked) {
  const Lines text = numbered(12);
  struct Case {
    int32_t begin, end;
    int first, last;
  } cases[] = {{5, 9, 5, 9}, {7, 0, 7, 7}, {0, 7, 7, 7}, {12, 12, 12, 12}};
  for (const Case& c : cases) {
    Printer p("", text);
    block_marked = true;
    block_begin = c.begin;
    block_end = c.end;
    print_block_command();
    EXPECT_EQ(p.bytes(), setup() + crlf(2) + printed(text, c.first, c.last) + end_of_job) << c.begin << "-" << c.end;
    EXPECT_FALSE(block_marked);
  }
}

TEST(PrintStream, NothingToPrint) {
  {
    // A text of a single line counts as nothing to print, even when that line is not empty; two
    // lines are enough for a job.
    Printer p("key enter\n", {"only one line"});
    print_text_command();
    EXPECT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Nothing to print! "}));
    EXPECT_EQ(test::events("alert")[0]["icon"], 1);
    EXPECT_EQ(test::events("bell").size(), 1u);
    EXPECT_EQ(p.bytes(), "<missing>");
  }
  for (bool marked : {false, true}) {
    // Two separate reasons lead to the same alert: no block is marked although there are two
    // lines, or a block is marked in a text of only one line.
    Printer p("key enter\n", marked ? Lines{"one"} : Lines{"one", "two"});
    block_marked = marked;
    block_begin = block_end = 1;
    print_block_command();
    EXPECT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Nothing to Print! "}));
    EXPECT_EQ(test::events("alert")[0]["icon"], 3);
    EXPECT_EQ(p.bytes(), "<missing>");
  }
}

TEST(PrintTarget, NotReadySendsNothingAndKeepsTheBlock) {
  Printer p("key enter\n", {"one", "two"});
  // The directories in this path do not exist, so the file cannot be created. The printer has to
  // be found not ready before the job starts, hence no file and no logged "print" event, and the
  // block stays marked for another try.
  const std::string nowhere = p.dir + "no/such/dir/out.prn";
  setenv("VELLUX_PRINTER", nowhere.c_str(), 1);
  block_marked = true;
  block_begin = 1;
  block_end = 2;
  print_block_command();
  EXPECT_FALSE(printer_ok);
  EXPECT_TRUE(block_marked);
  EXPECT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Printer NOT ready! "}));
  EXPECT_EQ(test::events("alert")[0]["icon"], 3);
  EXPECT_EQ(test::events("bell").size(), 1u);
  EXPECT_FALSE(test::exists(nowhere));
  EXPECT_TRUE(test::events("print").empty());
  // A directory is no printer either.
  setenv("VELLUX_PRINTER", p.dir.c_str(), 1);
  EXPECT_FALSE(printer_ready());
}

TEST(PrintTarget, RawFileIsAppendedAndTheJobLogged) {
  Printer p("", {"one", "two"});
  test::put(p.out, "before\n");
  print_text_command();
  print_text_command();
  const std::string job = setup() + crlf(2) + "one\r\ntwo\r\n" + end_of_job;
  // A raw file is never truncated: what it held stays in front, and the second job follows the
  // first.
  EXPECT_EQ(p.bytes(), "before\n" + job + job);
  const auto jobs = test::events("print");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0]["target"], p.out);
  // Counts the bytes of this job only, without the 7 that were in the file before.
  EXPECT_EQ(jobs[0]["bytes"], job.size());
  EXPECT_EQ(jobs[0]["pages"], 1);
  EXPECT_EQ(jobs[0]["error"], "");
}

TEST(PrintTarget, CommandTargetsGetTheBytesOnTheirInput) {
  Printer p("", {"one", "two"});
  const std::string job = setup() + crlf(2) + "one\r\ntwo\r\n" + end_of_job;
  const std::string copy = "|cat > '" + p.dir + "copy.prn'";
  setenv("VELLUX_PRINTER", copy.c_str(), 1);
  print_text_command();
  EXPECT_EQ(test::get(p.dir + "copy.prn"), job);
  EXPECT_TRUE(alert_texts().empty());
  EXPECT_EQ(test::events("print")[0]["target"], copy);
  // The command has its input, output and error output, and none of the
  // editor's other files (ls itself opens the directory as 3).
  const std::string fds = "|ls /proc/self/fd > '" + p.dir + "fds'";
  setenv("VELLUX_PRINTER", fds.c_str(), 1);
  print_text_command();
  EXPECT_EQ(test::get(p.dir + "fds"), "0\n1\n2\n3\n");

  // A command that fails says why, after the job; the text is untouched.
  struct Case {
    // The message is what the command wrote to its error output; only a command that wrote nothing
    // there, such as "exit 3", is reported by its exit code. The "not found" wording is that of
    // dash as sh, and other shells word it differently.
    const char* command;
    const char* message;
  } cases[] = {
      {"|exit 3", "VELLUX v4.0||Printer error: |the command ended with exit code 3 "},
      {"|no-such-printer-command-x", "VELLUX v4.0||Printer error: |sh: 1: no-such-printer-command-x: not found "},
      {"|echo out of paper >&2; exit 1", "VELLUX v4.0||Printer error: |out of paper "},
  };
  for (const Case& c : cases) {
    // All cases share one editor, so the keys used up by the previous case are supplied again and
    // its alerts are removed from the log.
    test::set_script(then_enter);
    test::clear_log();
    setenv("VELLUX_PRINTER", c.command, 1);
    print_text_command();
    EXPECT_EQ(alert_texts(), (Lines{c.message})) << c.command;
    EXPECT_EQ(test::text(), (Lines{"one", "two"}));
  }
}

TEST(PrintTarget, ACommandThatStopsReadingEndsTheJobWithTheSystemsMessage) {
  // 20000 lines of 72 bytes with their line ends are 1440000 bytes, far more than the usual 64 KiB
  // pipe buffer of Linux. The write must therefore meet the closed pipe, although the command
  // itself ends with success.
  Printer p("", Lines(20000, std::string(70, 'p')));
  setenv("VELLUX_PRINTER", "|exit 0", 1);
  print_text_command();
  const auto alerts = alert_texts();
  ASSERT_EQ(alerts.size(), 1u);
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process; the
  // error can become this message only if that signal does not take effect.
  EXPECT_EQ(alerts[0], "VELLUX v4.0||Printer error: |Broken pipe ");
  EXPECT_EQ(test::events("pointer").back()["shape"], 0);
  EXPECT_EQ(lines_used, 20000);
}

TEST(PrintTarget, AFullDeviceFailsWithTheSystemsMessage) {
  Printer p("", numbered(3));
  // Linux opens /dev/full like any device but fails each write with "no space left", so the target
  // counts as ready and the error comes only while sending.
  setenv("VELLUX_PRINTER", "/dev/full", 1);
  print_text_command();
  EXPECT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Printer error: |No space left on device "}));
  const auto jobs = test::events("print");
  // A failed job is logged too, with the bare system message in its error field.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]["target"], "/dev/full");
  EXPECT_EQ(jobs[0]["error"], "No space left on device");
}

TEST(PrintTarget, AFullDiskKeepsTheFileUpToTheLastWholePage) {
  // 4000 lines of 72 bytes make 288000 bytes, more than the 163840 of the small disk, so the disk
  // runs full in the middle of the job.
  Printer p("", Lines(4000, std::string(70, 'f')));
  test::SmallDisk disk(p.dir + "disk", 160 * 1024);
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (not root?): full-disk test skipped";
  const std::string out = disk.dir + "/out.prn";
  test::put(out, "older job\n");
  setenv("VELLUX_PRINTER", out.c_str(), 1);
  print_text_command();
  ASSERT_EQ(alert_texts(), (Lines{"VELLUX v4.0||Printer error: |No space left on device "}));
  // What is left is the old file and whole pages of the job: each page is
  // the top margin, 60 lines and a form feed.
  const std::string page = crlf(2) + printed(Lines(60, std::string(70, 'f')), 1, 60) + ff;
  const std::string left = test::get(out);
  // Must hold before the substr calls below, which throw when their start lies past the end.
  ASSERT_GT(left.size(), std::string("older job\n").size() + setup().size());
  const std::string job = left.substr(10 + setup().size());
  EXPECT_EQ(left.substr(0, 10 + setup().size()), "older job\n" + setup());
  // A page is 4 + 60 * 72 + 1 = 4325 bytes. The remainder must be 0, so the part of a page that
  // still fitted on the disk has to be cut off again.
  ASSERT_EQ(job.size() % page.size(), 0u);
  EXPECT_GE(job.size() / page.size(), 2u);
  for (size_t at = 0; at < job.size(); at += page.size()) ASSERT_EQ(job.substr(at, page.size()), page) << at;
}

TEST(PrintTarget, SettingsChooseTheTarget) {
  using platform::PrinterSetting;
  const std::string dir = test::scratch();
  struct Case {
    const char* value;
    PrinterSetting::Kind kind;
    std::string where;
    bool ready;
  } cases[] = {
      {"pdf:" "/tmp/a.pdf", PrinterSetting::virtual_file, "/tmp/a.pdf", true},
      {"pdf|lp -d office", PrinterSetting::virtual_pipe, "lp -d office", true},
      {"|lp -o raw", PrinterSetting::raw_pipe, "lp -o raw", true},
      {"/dev/null", PrinterSetting::raw_device, "/dev/null", true},
      {"printer.prn", PrinterSetting::raw_file, "printer.prn", true},
      {"/no/such/dir/printer.prn", PrinterSetting::raw_file, "/no/such/dir/printer.prn", false},
      {"/tmp", PrinterSetting::raw_file, "/tmp", false},
      {"pdf:/no/such/dir/a.pdf", PrinterSetting::virtual_file, "/no/such/dir/a.pdf", false},
  };
  for (const Case& c : cases) {
    // Parsing goes by the form of the value and keeps the kind and the path even for a target that
    // cannot be used; only target_status tells whether it is ready.
    const PrinterSetting s = platform::parse_printer_setting(c.value);
    EXPECT_EQ(s.kind, c.kind) << c.value;
    EXPECT_EQ(s.where, c.where) << c.value;
    EXPECT_EQ(platform::target_status(s), c.ready ? 0x90 : 0) << c.value;
  }
  // An unset variable and an empty one mean the same. The cast gives both list elements one type,
  // without which the list would not compile.
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    setenv("HOME", dir.c_str(), 1);
    const PrinterSetting s = platform::parse_printer_setting(unset);
    EXPECT_EQ(s.kind, PrinterSetting::virtual_new_file);
    EXPECT_EQ(s.where, dir);
  }
  // Printers 1..3 are never selected.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(platform::printer_status(n), 0) << n;
}

TEST(PrintTarget, WithoutASettingEachJobIsANewFileInTheHomeDirectory) {
  Printer p("", {"one", "two"});
  const char* home = std::getenv("HOME");
  // Copied into a string before HOME is changed, because setenv may invalidate the pointer that
  // getenv returned.
  const std::string saved_home = home ? home : "";
  setenv("HOME", p.dir.c_str(), 1);
  unsetenv("VELLUX_PRINTER");
  test::put(p.dir + "vellux-print-2.pdf", "someone's");
  // Number 2 is taken by a file that must survive, so the three jobs go to 1, 3 and 4.
  for (int i = 0; i < 3; ++i) print_text_command();
  setenv("HOME", saved_home.c_str(), 1);
  EXPECT_EQ(test::names_in(p.dir), (Lines{"vellux-print-1.pdf", "vellux-print-2.pdf", "vellux-print-3.pdf",
                                          "vellux-print-4.pdf"}));
  EXPECT_EQ(test::get(p.dir + "vellux-print-2.pdf"), "someone's");
  EXPECT_EQ(test::get(p.dir + "vellux-print-4.pdf").substr(0, 5), "%PDF-");
  const auto jobs = test::events("print");
  ASSERT_EQ(jobs.size(), 3u);
  // The logged target names the file really chosen, in the same "pdf:" form that the setting
  // accepts.
  EXPECT_EQ(jobs[2]["target"], "pdf:" + p.dir + "vellux-print-4.pdf");
  EXPECT_TRUE(alert_texts().empty());
}

}  // namespace
}  // namespace vellux
