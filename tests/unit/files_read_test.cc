// Reading and merging files: the CR LF format, the 256-byte chunks, the
// breaking of long lines, All and Prints, merging, the load limit and "more
// of", and the failures of the platform.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <numeric>

#include "blocks/blocks.hh"
#include "core/startup.hh"
#include "files/files.hh"
#include "files_fixture.hh"
#include "platform/pointer.hh"
#include "platform/signals.hh"
#include "print/layout.hh"
#include "screen/alerts.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

std::vector<int32_t> percents;
void record_percent(int32_t p) { percents.push_back(p); }

// The start-up load of `bytes` as dir/f.txt; `keys` answer its alerts, the
// All/Prints question first ("a" or "p").
void startup_load(const std::string& dir, const std::string& bytes, const std::string& keys = "a") {
  test::put(dir + "f.txt", bytes);
  test::set_script("key " + keys + "\n");
  file_dir = dir;
  file_name = "f.txt";
  cmdline_length = 1;
  percents.clear();
  set_progress_listener(record_percent);
  read_or_merge();
}

std::vector<std::string> alert_texts() {
  std::vector<std::string> out;
  for (const auto& e : test::events("alert")) out.push_back(e["text"]);
  return out;
}

// The ten lines "line 1" .. "line 10".
Lines numbered(int from, int to) {
  Lines out;
  for (int i = from; i <= to; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

std::string crlf_file(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A DOS file (its first line end CR LF): only the pair ends a line. A Unix
// file (its first line end a lone LF): every LF does, and a CR stays.
TEST(FilesRead, TheFirstLineEndSaysWhichEndsCount) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},            // a final line without CR LF
      {"x\r\na\rb\nc\r\n", {"x", "a\rb\nc"}},  // lone CR and LF stay inside
      {"a\rb\nc\r\n", {"a\rb", "c\r"}},  // Unix: the CR of a pair stays
      {"a\nb\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\n\n", {"", ""}},
      {"\n\r\n", {"", "\r"}},
      {"a\r\r\nb\n\r\n", {"a\r", "b\n"}},
      {"x\r", {"x\r"}},
      {"\r\n\r\n", {"", ""}},
      {"\x1a\xe6\xf0\xf7\x80\xff\r\n", {"\x1a\xe6\xf0\xf7\x80\xff"}},  // no end-of-file mark, high bytes kept
  };
  const std::string dir = test::scratch();
  for (const Case& c : cases) {
    test::fresh_editor();
    startup_load(dir, c.bytes);
    EXPECT_EQ(test::text(), c.lines) << testing::PrintToString(c.bytes);
    EXPECT_EQ(last_loaded_name, "f.txt");
    EXPECT_EQ(resume_offset, 0);
    EXPECT_EQ(alert_texts(), Lines{"VELLUX v4.0||Show All CHR$ or |Printables only?"});
  }
}

TEST(FilesRead, AnEmptyFileGivesOneEmptyLineAndStaysAtNoughtPercent) {
  const std::string dir = test::scratch();
  test::fresh_editor();
  test::set_text({"old", "text"});
  startup_load(dir, "");
  EXPECT_EQ(test::text(), Lines{""});
  EXPECT_EQ(lines_used, 1);
  EXPECT_EQ(percents, std::vector<int32_t>{0});
  EXPECT_FALSE(progress_shown);
}

// A complete chunk without a line end is part of a long line, unless it
// holds a byte no text has: then the file is refused there.
TEST(FilesRead, OnlyAChunkWithoutALineEndHoldingBinaryBytesIsRefused) {
  const std::string dir = test::scratch();
  const std::string cannot = "VELLUX v4.0||can not load |'f.txt'! ";

  // 300 bytes with LF line ends only: a Unix file.
  test::fresh_editor();
  std::string lf_only;
  while (lf_only.size() < 300) lf_only += "lf only\n";
  startup_load(dir, lf_only, "a enter");
  EXPECT_EQ(test::text(), Lines(lf_only.size() / 8, "lf only"));

  // A NUL byte, or a control byte, in a chunk without a line end: refused.
  for (const char bad : {'\0', '\x01', '\x1f'}) {
    test::fresh_editor();
    std::string bytes(300, 'n');
    bytes[100] = bad;
    startup_load(dir, bytes, "a enter");
    EXPECT_EQ(alert_texts().back(), cannot) << int(bad);
    EXPECT_EQ(test::text(), Lines{""});
    EXPECT_EQ(resume_offset, 0);
    EXPECT_FALSE(progress_shown);
  }
  // TAB, FF, ESC and CR are text; so is a binary byte in a chunk with a line end.
  test::fresh_editor();
  startup_load(dir, "a\tb\fc\x1b d\r" + std::string(300, 'e') + std::string("\r\nx\0y\r\n", 7), "a enter");
  EXPECT_NE(alert_texts().back(), cannot);
  EXPECT_EQ(test::text().back(), std::string("x\0y", 3));

  // 200 bytes without any pair: only the last, short chunk; nothing is lost.
  test::fresh_editor();
  startup_load(dir, std::string(200, 'z'));
  EXPECT_NE(alert_texts().back(), cannot);
  EXPECT_EQ(test::text(), (Lines{std::string(79, 'z'), std::string(79, 'z'), std::string(42, 'z')}));

  // A good line, then a second chunk of binary bytes: the line before stays.
  test::fresh_editor();
  startup_load(dir, "first\r\n" + std::string(600, '\0'), "a enter");
  EXPECT_EQ(alert_texts().back(), cannot);
  EXPECT_EQ(test::text(), Lines{"first"});
  EXPECT_EQ(lines_used, 1);

  // The CR may end the chunk before: the LF at byte 256 counts for chunk 2.
  test::fresh_editor();
  const std::string bytes = "x\r\n" + std::string(252, 'b') + "\r\n" + std::string(300, 'c');
  ASSERT_EQ(bytes[255], '\r');
  startup_load(dir, bytes);
  EXPECT_NE(alert_texts().back(), cannot);
  std::string joined;
  for (const std::string& l : test::text()) joined += l;
  EXPECT_EQ(joined, "x" + std::string(252, 'b') + std::string(300, 'c'));

  // Lines of 256 bytes and more load like any long line, in either form.
  for (const char* end : {"\r\n", "\n"}) {
    test::fresh_editor();
    startup_load(dir, std::string(255, 'w') + end + std::string(1000, 'v') + end + "next" + end, "a enter");
    Lines want = {std::string(79, 'w'), std::string(79, 'w'), std::string(79, 'w'), std::string(18, 'w')};
    for (int i = 0; i < 12; ++i) want.push_back(std::string(79, 'v'));
    want.push_back(std::string(52, 'v'));
    want.push_back("next");
    EXPECT_EQ(test::text(), want) << end;
  }
}

TEST(FilesRead, LongLinesBreakAtTheirLastSpace) {
  const std::string nine = "123456789 ";
  std::string two_hundred;
  for (int i = 0; i < 20; ++i) two_hundred += nine;
  std::string sixty;
  for (int i = 0; i < 6; ++i) sixty += nine;
  struct Case {
    std::string line;
    Lines lines;
  } cases[] = {
      {std::string(79, 'a'), {std::string(79, 'a')}},
      {std::string(39, 'a') + " " + std::string(40, 'b'), {std::string(39, 'a'), std::string(40, 'b')}},
      {std::string(78, 'a') + " b", {std::string(78, 'a'), "b"}},
      {std::string(80, 'a'), {std::string(79, 'a'), "a"}},  // no space: after 79, nothing dropped
      {std::string(200, 'a'), {std::string(79, 'a'), std::string(79, 'a'), std::string(42, 'a')}},
      {two_hundred, {sixty + "123456789", sixty + "123456789", sixty}},
  };
  const std::string dir = test::scratch();
  for (const Case& c : cases) {
    test::fresh_editor();
    startup_load(dir, "short\r\n" + c.line + "\r\nend\r\n");
    Lines expected = {"short"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("end");
    EXPECT_EQ(test::text(), expected) << c.line.size();
    EXPECT_EQ(text_width, 79);
  }
  // Short lines: the width becomes the longest line's, and never goes down.
  test::fresh_editor();
  startup_load(dir, "abc\r\nabcdefghijkl\r\nab\r\n");
  EXPECT_EQ(text_width, 12);
  text_width = 40;
  startup_load(dir, "abc\r\n");
  EXPECT_EQ(text_width, 40);
}

TEST(FilesRead, AllKeepsControlBytesAndPrintsMakesThemSpaces) {
  const std::string dir = test::scratch();
  const std::string line = "a\tb\x07" "c\x0c" "d\x1a";
  test::fresh_editor();
  startup_load(dir, line + "\r\n", "a");
  EXPECT_EQ(test::text(), Lines{line});
  test::fresh_editor();
  startup_load(dir, line + "\r\n", "p");
  EXPECT_EQ(test::text(), Lines{"a        b c\x0c" "d "});
  // Eight spaces a TAB can push a line past 79 characters: it is broken too.
  test::fresh_editor();
  startup_load(dir, std::string(10, '\t') + "xyz\r\n", "p");
  EXPECT_EQ(test::text(), (Lines{std::string(78, ' '), " xyz"}));
  EXPECT_EQ(filter_printables("\x01\t\r\n\x0c\x1f "), std::string(" ") + std::string(8, ' ') + "\r\n\x0c  ");
}

// A file of several blocks is kept where it was read and written back from
// there: line ends across a block's end, lines Prints has to change, an
// edited line among them, all come back byte for byte.
TEST(FilesRead, ALargeFileIsWrittenBackAsItWasRead) {
  const std::string dir = test::scratch();
  constexpr size_t block = size_t{2} << 20;  // the store's block
  Lines lines;
  size_t size = 0;
  for (int i = 0; size < 2 * block + block / 2; ++i) {
    std::string line(static_cast<size_t>(i * 7 % 80), static_cast<char>('a' + i % 26));
    // CR LF split by the first block's end, and LF ending it.
    if (const size_t left = block - size; size < block && left <= 160) {
      if (left >= 82) line.resize(left - 82);  // leaves 80
      else if (left == 81) line.clear();         // leaves 79
      else line.resize(left - 1);
    }
    if (size > block && size < block + 4000 && i % 5 == 0) line = "tab\there";
    if (i == 3) line = "lone\rCR and lone\nLF";
    size += line.size() + 2;
    lines.push_back(line);
  }
  const std::string bytes = crlf_file(lines);
  ASSERT_EQ(bytes.substr(block - 1, 2), "\r\n");
  for (const char* answer : {"a", "p"}) {
    test::fresh_editor("", 100'000'000);
    startup_load(dir, bytes, answer);
    ASSERT_EQ(static_cast<size_t>(lines_used), lines.size()) << answer;
    Lines expected = lines;
    if (std::string(answer) == "p")
      for (std::string& line : expected) line = filter_printables(line);
    EXPECT_EQ(test::text(), expected) << answer;
    text_lines.set(70000, "edited");
    expected[69999] = "edited";
    test::set_script("key enter\n");
    file_name = "out.txt";
    ASSERT_EQ(save_lines(1, lines_used, "File"), SaveOutcome::written);
    EXPECT_EQ(test::get(dir + "out.txt"), crlf_file(expected)) << answer;
    std::filesystem::remove(dir + "out.txt");
  }
}

// The file is read into blocks at fixed places: the first holds its first
// 2 MiB less 512 bytes (the room for a line carried over from the block
// before). Each case puts one line across that boundary, `cut` of its bytes
// (CR LF included) before it.
constexpr size_t first_block_bytes = (size_t{2} << 20) - 512;

TEST(FilesRead, ALineAcrossTheBlockBoundaryIsWhole) {
  struct Case {
    const char* what;
    std::string line;
    size_t cut;
    Lines pieces;  // what the line becomes under All
  } cases[] = {
      {"CR | LF", "split pair", 11, {"split pair"}},
      {"the pair ends the block", "ends here", 11, {"ends here"}},
      {"a lone LF starts the block", "\nlone LF first", 0, {"\nlone LF first"}},
      {"a lone CR ends the block", "cr\r then more", 3, {"cr\r then more"}},
      {"a long line", std::string(200, 'y'), 100, {std::string(79, 'y'), std::string(79, 'y'), std::string(42, 'y')}},
      {"a TAB line", "a\tb\tc", 2, {"a\tb\tc"}},
  };
  const std::string dir = test::scratch();
  for (const Case& c : cases) {
    Lines lines, expected;
    size_t size = 0;
    const size_t target = first_block_bytes - c.cut;
    while (target - size > 161) {
      lines.push_back(std::string(78, static_cast<char>('a' + lines.size() % 26)));
      size += 80;
    }
    const size_t rest = target - size;  // 82..161: two lines
    lines.push_back(std::string(rest / 2 - 2, 'p'));
    lines.push_back(std::string(rest - rest / 2 - 2, 'q'));
    expected = lines;
    lines.push_back(c.line);
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    for (int i = 0; i < 40; ++i) {
      lines.push_back("after " + std::to_string(i));
      expected.push_back(lines.back());
    }
    const std::string bytes = crlf_file(lines);
    ASSERT_EQ(bytes.substr(first_block_bytes - c.cut, c.line.size()), c.line) << c.what;
    for (const char* answer : {"a", "p"}) {
      test::fresh_editor("", 100'000'000);
      startup_load(dir, bytes, answer);
      Lines want = expected;
      if (std::string(answer) == "p")
        for (std::string& line : want) line = filter_printables(line);
      EXPECT_TRUE(test::text() == want) << c.what << " " << answer;
      EXPECT_EQ(alert_texts().size(), 1u) << c.what;
    }
  }
}

// The lines of every block are split from what its reader marked, the block
// boundary aside. Binary bytes without a line end inside a later block stop
// the load there with the lines before it kept, wherever the first such
// chunk lies; lines that need more than their place (long, across the
// boundary, or changed by Prints) come out as anywhere else; and the
// percentage goes up one by one.
TEST(FilesRead, ALaterBlockIsSplitLikeTheFirst) {
  const Lines base = numbered(1, 400'000);  // 5.3 MB, three blocks
  std::vector<size_t> offsets;              // where each line starts
  size_t size = 0;
  for (const std::string& line : base) {
    offsets.push_back(size);
    size += line.size() + 2;
  }
  // The first line starting in the last 200 bytes of block 0.
  const size_t at_boundary = static_cast<size_t>(
      std::lower_bound(offsets.begin(), offsets.end(), first_block_bytes - 200) - offsets.begin());
  struct Case {
    const char* what;
    size_t after;  // lines before the new one
    std::string line;
    bool cannot;
    Lines pieces;  // what the line becomes under All
  } cases[] = {
      {"binary, its first chunk without an end opens block 1", at_boundary, std::string(600, '\0'), true, {}},
      {"binary inside block 1", 200'000, std::string(600, '\0'), true, {}},
      {"binary inside block 2", 390'000, std::string(900, '\x01'), true, {}},
      {"a long line across the boundary", at_boundary, std::string(79 * 40 + 5, 'q'), false,
       [] {
         Lines pieces(40, std::string(79, 'q'));
         pieces.push_back("qqqqq");
         return pieces;
       }()},
      {"a long line inside block 1", 200'000, std::string(200, 'y'),
       false, {std::string(79, 'y'), std::string(79, 'y'), std::string(42, 'y')}},
      {"a TAB line inside block 2", 350'000, "a\tb\x07c", false, {"a\tb\x07c"}},
  };
  const std::string dir = test::scratch();
  std::vector<int32_t> one_by_one(101);
  std::iota(one_by_one.begin(), one_by_one.end(), 0);
  for (const Case& c : cases) {
    Lines lines(base.begin(), base.begin() + static_cast<long>(c.after));
    lines.push_back(c.line);
    lines.insert(lines.end(), base.begin() + static_cast<long>(c.after), base.end());
    Lines expected(base.begin(), base.begin() + static_cast<long>(c.after));
    if (!c.cannot) {
      expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
      expected.insert(expected.end(), base.begin() + static_cast<long>(c.after), base.end());
    }
    for (const char* answer : {"a", "p"}) {
      test::fresh_editor("", 100'000'000);
      startup_load(dir, crlf_file(lines), std::string(answer) + " enter");
      Lines want = expected;
      if (std::string(answer) == "p")
        for (std::string& line : want) line = filter_printables(line);
      EXPECT_TRUE(test::text() == want) << c.what << " " << answer << ": " << lines_used << " lines";
      if (c.cannot) {
        EXPECT_EQ(alert_texts().back(), "VELLUX v4.0||can not load |'f.txt'! ") << c.what;
      } else {
        EXPECT_EQ(alert_texts().size(), 1u) << c.what;
        EXPECT_EQ(percents, one_by_one) << c.what;
      }
    }
  }
}

// The part after a load that stopped at the limit starts at its offset, so
// its blocks hold the file from there on.
TEST(FilesRead, ATooLargeFileOverManyBlocksGoesOnWhereItStopped) {
  const std::string dir = test::scratch();
  const Lines all = numbered(1, 700'000);  // 8.5 MB
  test::fresh_editor("", 30'000'000);       // a limit of 312,804 lines
  const int32_t limit = max_lines * 95 / 100;
  startup_load(dir, crlf_file(all), "a enter");
  ASSERT_EQ(lines_used, limit - 1);
  EXPECT_EQ(resume_offset, static_cast<int32_t>(crlf_file(numbered(1, limit - 1)).size()) + 1);
  test::set_script("key o\nkey a\nkey enter\n");
  read_or_merge();
  EXPECT_TRUE(test::text() == numbered(limit, 2 * (limit - 1))) << lines_used;
}

// The file changes while it is read. One that shrinks ends the load with a
// failure, the lines read before kept: error 62 where a read comes up short,
// "can not load" where a read racing with the cut got the zeros the system
// gives for it. One that grows is read as long as it was when opened.
int changed_at = 0;
std::string changed_path;
size_t changed_size = 0;
void change_file(int32_t percent) {
  if (percent != changed_at) return;
  ASSERT_EQ(truncate(changed_path.c_str(), static_cast<off_t>(changed_size)), 0);
}

TEST(FilesRead, AFileThatShrinksOrGrowsDuringTheLoad) {
  const std::string dir = test::scratch();
  const Lines all = numbered(1, 3'000'000);  // 40 MB, 20 blocks
  const std::string bytes = crlf_file(all);
  changed_path = dir + "f.txt";
  changed_at = 1;
  for (const size_t size : {size_t{1000}, bytes.size() + 5000}) {
    test::fresh_editor("", 400'000'000);
    test::put(changed_path, bytes);
    changed_size = size;
    set_progress_listener(change_file);
    file_dir = dir;
    file_name = "f.txt";
    cmdline_length = 1;
    test::set_script("key a\nkey enter\n");
    read_or_merge();
    set_progress_listener(nullptr);
    if (size > bytes.size()) {
      EXPECT_EQ(lines_used, 3'000'000);
      EXPECT_EQ(test::text().back(), "line 3000000");
      continue;
    }
    const std::string alert = alert_texts().back();
    EXPECT_TRUE(alert == "VELLUX v4.0Error #62|Input past end of file" || alert == "VELLUX v4.0||can not load |'f.txt'! ")
        << alert;
    ASSERT_GT(lines_used, 1);
    ASSERT_LT(lines_used, 3'000'000);
    EXPECT_TRUE(test::text() == numbered(1, lines_used));
    EXPECT_EQ(resume_offset, 0);
  }
}

// The program made to end during a load: the lines read so far are saved,
// and the readers are stopped on the way out.
void end_now(int32_t percent) {
  if (percent == 30) platform::request_termination(SIGTERM);
}

TEST(FilesRead, ATerminationDuringALoadSavesTheLinesReadSoFar) {
  const std::string dir = test::scratch();
  test::fresh_editor("", 400'000'000);
  test::put(dir + "f.txt", crlf_file(numbered(1, 1'000'000)));
  platform::set_termination_handler(emergency_save);
  file_dir = dir;
  file_name = "f.txt";
  cmdline_length = 1;
  test::set_script("key a\n");
  set_progress_listener(end_now);
  try {
    read_or_merge();
    FAIL() << "the program should have ended";
  } catch (const test::ProgramExit& e) {
    EXPECT_EQ(e.code, 128 + SIGTERM);
  }
  set_progress_listener(nullptr);
  platform::request_termination(0);
  const std::string saved = test::get(dir + "f.txt.save");
  ASSERT_GT(saved.size(), 1000u);
  const size_t lines = static_cast<size_t>(std::count(saved.begin(), saved.end(), '\n'));
  EXPECT_TRUE(saved == crlf_file(numbered(1, static_cast<int>(lines)))) << lines;
}

TEST(FilesRead, ProgressGoesByChunksAndThePointerIsBusyMeanwhile) {
  const std::string dir = test::scratch();
  test::fresh_editor();
  std::string bytes;
  while (bytes.size() < 3 * 256 + 10) bytes += "0123456789\r\n";
  bytes.resize(3 * 256 + 10);
  startup_load(dir, bytes);
  EXPECT_EQ(percents, (std::vector<int32_t>{0, 25, 50, 75, 100}));
  auto pointers = test::events("pointer");
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[0]["shape"], platform::pointer_busy);
  EXPECT_EQ(pointers[1]["shape"], platform::pointer_arrow);
}

TEST(FilesRead, MergeInsertsTheFileInFrontOfTheCursorLine) {
  const std::string dir = test::scratch();
  test::put(dir + "three.txt", crlf_file({"new 1", "new 2", "new 3"}));
  test::fresh_editor("key m\nkey tab\ntype three.txt\nkey enter\nkey a\n");
  test::set_text(numbered(1, 10));
  cur_line = 5;
  cur_row = 7;
  file_dir = dir;
  file_name = "letter.txt";
  read_or_merge();
  Lines expected = numbered(1, 4);
  for (const char* l : {"new 1", "new 2", "new 3"}) expected.push_back(l);
  for (const std::string& l : numbered(5, 10)) expected.push_back(l);
  EXPECT_EQ(test::text(), expected);
  EXPECT_EQ(lines_used, 13);
  EXPECT_EQ(cur_line, 5);
  EXPECT_EQ(cur_row, 7);
  EXPECT_EQ(file_name, "letter.txt");  // the current file stays the current one
  EXPECT_EQ(file_dir, dir);
  EXPECT_EQ(last_loaded_name, "three.txt");
  EXPECT_FALSE(clear_on_read);
  auto selectors = test::events("file_selector");
  ASSERT_EQ(selectors.size(), 1u);
  EXPECT_EQ(selectors[0]["title"], "VELLUX v4.0 - Merge");
  EXPECT_EQ(selectors[0]["mask"], dir + "*.*");
  EXPECT_EQ(selectors[0]["default"], "letter.txt");
  EXPECT_EQ(selectors[0]["result"], dir + "three.txt");
}

TEST(FilesRead, MergingAnEmptyFileMergesNothing) {
  const std::string dir = test::scratch();
  test::put(dir + "empty.txt", "");
  test::fresh_editor("key m\nkey tab\ntype empty.txt\nkey enter\nkey a\nkey enter\n");
  test::set_text(numbered(1, 10));
  file_dir = dir;
  file_name = "letter.txt";
  read_or_merge();
  EXPECT_EQ(test::text(), numbered(1, 10));
  EXPECT_EQ(alert_texts().back(), "VELLUX v4.0||Nothing merged!!! ");
  EXPECT_EQ(file_name, "letter.txt");
}

TEST(FilesRead, AMergeThatStopsEarlyStillLeavesAWholeText) {
  const std::string dir = test::scratch();
  // Chunk 1 holds two lines; chunk 2 lies inside binary bytes.
  test::put(dir + "bad.txt", "new 1\r\nnew 2\r\n" + std::string(600, '\0'));
  test::fresh_editor("key m\nkey tab\ntype bad.txt\nkey enter\nkey a\nkey enter\n");
  test::set_text(numbered(1, 4));
  cur_line = 2;
  file_dir = dir;
  file_name = "letter.txt";
  read_or_merge();
  EXPECT_EQ(alert_texts().back(), "VELLUX v4.0||can not load |'bad.txt'! ");
  EXPECT_EQ(test::text(), (Lines{"line 1", "new 1", "new 2", "line 2", "line 3", "line 4"}));
  EXPECT_EQ(text_lines.get(7), "");
  EXPECT_EQ(file_name, "letter.txt");
  EXPECT_EQ(cur_line, 2);
}

TEST(FilesRead, ClearReplacesTheTextAndAbortOrCancelChangeNothing) {
  const std::string dir = test::scratch();
  test::put(dir + "f.txt", "fresh\r\n");
  struct Case {
    const char* script;
    Lines text;
  } cases[] = {
      {"key c\nkey enter\nkey a\n", {"fresh"}},
      {"key a\n", numbered(1, 3)},                  // Abort at Clear/Merge
      {"key c\nkey esc\n", numbered(1, 3)},         // the selector cancelled
      {"key c\nkey tab\ntype nope.txt\nkey enter\nkey enter\n", numbered(1, 3)},  // not found
  };
  for (const Case& c : cases) {
    test::fresh_editor(c.script);
    test::set_text(numbered(1, 3));
    file_dir = dir;
    file_name = "f.txt";
    read_or_merge();
    EXPECT_EQ(test::text(), c.text) << c.script;
  }
  EXPECT_EQ(alert_texts().back(), "VELLUX v4.0||Read/Merge aborted or |'nope.txt' not found! ");
}

TEST(FilesRead, ATooLargeFileContinuesWithOldOrForgetsWithNew) {
  const std::string dir = test::scratch();
  // 100 lines of text at the smallest memory: the limit is 95, so 94 are stored.
  test::fresh_editor("", 0);
  ASSERT_EQ(max_lines, 100);
  const Lines all = numbered(1, 150);
  startup_load(dir, crlf_file(all), "a enter");
  EXPECT_EQ(test::text(), numbered(1, 94));
  EXPECT_EQ(alert_texts().back(),
            "VELLUX v4.0||'f.txt' too large! |Partially loaded with |5% left for buffer! ");
  const int32_t offset = static_cast<int32_t>(crlf_file(numbered(1, 94)).size()) + 1;
  EXPECT_EQ(resume_offset, offset);

  // Old: the next part, from the first byte not stored.
  file_name = "other.txt";  // a Write in between took another name
  test::set_script("key o\nkey a\n");
  read_or_merge();
  EXPECT_EQ(test::text(), numbered(95, 150));
  EXPECT_EQ(resume_offset, 0);
  EXPECT_EQ(file_name, "f.txt");
  EXPECT_EQ(alert_texts()[alert_texts().size() - 2], "VELLUX v4.0||Load new file or    |more of 'f.txt'? ");

  // New forgets the continuation and asks for a file.
  test::fresh_editor("", 0);
  startup_load(dir, crlf_file(all), "a enter");
  test::put(dir + "g.txt", "g\r\n");
  test::set_script("key n\nkey tab\ntype g.txt\nkey enter\nkey a\n");
  read_or_merge();
  EXPECT_EQ(test::text(), Lines{"g"});
  EXPECT_EQ(resume_offset, 0);

  // With the text cleared, Read goes straight on with the next part.
  test::fresh_editor("", 0);
  startup_load(dir, crlf_file(all), "a enter");
  reset_text();
  test::clear_log();
  test::set_script("key a\n");
  read_or_merge();
  EXPECT_EQ(test::text(), numbered(95, 150));
  EXPECT_EQ(alert_texts(), Lines{"VELLUX v4.0||Show All CHR$ or |Printables only?"});
  EXPECT_TRUE(test::events("file_selector").empty());
}

TEST(FilesRead, ALineWhosePiecesWouldPassTheLastLineWaitsForTheNextPart) {
  const std::string dir = test::scratch();
  test::fresh_editor("", 0);
  // Line 94 holds 70 TABs: 560 spaces with Prints, eight pieces, two too many.
  const std::string bytes = crlf_file(numbered(1, 93)) + std::string(70, '\t') + "\r\nafter\r\n";
  startup_load(dir, bytes, "p enter");
  EXPECT_EQ(test::text(), numbered(1, 93));
  EXPECT_EQ(resume_offset, static_cast<int32_t>(crlf_file(numbered(1, 93)).size()) + 1);
  test::set_script("key o\nkey p\n");
  read_or_merge();
  Lines expected(7, std::string(78, ' '));
  expected.push_back(std::string(560 - 7 * 79, ' '));
  expected.push_back("after");
  EXPECT_EQ(test::text(), expected);
}

TEST(FilesRead, AFileThatFillsTheLimitExactlyIsComplete) {
  const std::string dir = test::scratch();
  test::fresh_editor("", 0);
  startup_load(dir, crlf_file(numbered(1, 94)));
  EXPECT_EQ(lines_used, 94);
  EXPECT_EQ(resume_offset, 0);
  EXPECT_EQ(alert_texts().size(), 1u);  // no "too large"
}

TEST(FilesRead, FailuresOfThePlatformGiveErrorNumbersAndKeepTheText) {
  const std::string dir = test::scratch();
  std::filesystem::create_directory(dir + "folder");
  struct Case {
    const char* name;
    const char* alert;
  } cases[] = {
      {"folder", "VELLUX v4.0Error #75|Is a directory"},
      {"gone.txt", "VELLUX v4.0Error #53|No such file or directory"},
      {"nodir/gone.txt", "VELLUX v4.0Error #76|No such file or directory"},
  };
  for (const Case& c : cases) {
    test::fresh_editor("key c\n");
    test::set_text({"keep", "me"});
    file_dir = dir;
    file_name = c.name;
    cmdline_length = 1;
    read_or_merge();
    EXPECT_EQ(alert_texts().back(), c.alert);
    EXPECT_EQ(test::text(), (Lines{"keep", "me"}));
    EXPECT_EQ(test::events("alert").back()["buttons"], "_Cont|_Abort");
  }
}

TEST(FilesRead, AContinuationPastTheEndIsError62AndTheNextReadWorks) {
  const std::string dir = test::scratch();
  test::fresh_editor("", 0);
  startup_load(dir, crlf_file(numbered(1, 150)), "a enter");
  ASSERT_NE(resume_offset, 0);
  test::put(dir + "f.txt", "short now\r\n");
  test::set_script("key o\nkey c\n");
  read_or_merge();
  EXPECT_EQ(alert_texts().back(), "VELLUX v4.0Error #62|Input past end of file");
  EXPECT_EQ(test::text(), numbered(1, 94));  // the text in memory is untouched
  EXPECT_EQ(resume_offset, 0);
  // Cont: the next Read is a normal one.
  test::set_script("key c\nkey enter\nkey a\n");
  read_or_merge();
  EXPECT_EQ(test::text(), Lines{"short now"});
}

TEST(FilesRead, AbortAfterAFailureEndsTheProgramButKeepsTheText) {
  const std::string dir = test::scratch();
  test::fresh_editor("key a\n");
  test::set_text({"precious", "words"});
  file_dir = dir;
  file_name = "missing.txt";
  cmdline_length = 1;
  try {
    read_or_merge();
    FAIL() << "the program should have ended";
  } catch (const test::ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(test::events("mode").back()["mode"], 3);
  EXPECT_EQ(test::get(dir + "missing.txt.save"), "precious\r\nwords\r\n");
}

// Run as an ordinary user: a file without read permission.
std::string locked_dir;
int read_locked_file() {
  test::fresh_editor("key c\nkey enter\nkey c\n");
  test::set_text({"keep", "me"});
  file_dir = locked_dir;
  file_name = "secret.txt";
  read_or_merge();
  const auto alerts = test::events("alert");
  if (alerts.empty() || alerts.back()["text"] != "VELLUX v4.0Error #70|Permission denied") return 2;
  if (test::text() != Lines{"keep", "me"}) return 3;
  return 0;
}

TEST(FilesRead, AFileWithoutReadPermissionIsError70) {
  const test::SharedScratch scratch;
  locked_dir = scratch.path();
  test::put(locked_dir + "secret.txt", "hidden\r\n");
  chmod((locked_dir + "secret.txt").c_str(), 0);
  EXPECT_EQ(test::as_ordinary_user(read_locked_file), 0);
}

}  // namespace
}  // namespace vellux
