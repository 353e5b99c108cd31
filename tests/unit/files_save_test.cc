// Saving and writing: the bytes on disk, the existing-file question with its
// backup rule and append, the block, the progress, and every way a save can
// fail without losing the old file or the text.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>

#include "blocks/blocks.hh"
#include "core/startup.hh"
#include "files/files.hh"
#include "files_fixture.hh"
#include "platform/files.hh"
#include "platform/input.hh"
#include "platform/signals.hh"
#include "platform/text_codec.hh"
#include "screen/alerts.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "text/form.hh"

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

// Reads the event log that editor_with starts anew through fresh_editor. That is why tests calling
// it inside a loop can compare with a single alert, although earlier rounds raised alerts too.
std::vector<std::string> alert_texts() {
  std::vector<std::string> out;
  for (const auto& e : test::events("alert")) out.push_back(e["text"]);
  return out;
}

// The editor with `text`, its current file dir/name, and `script` to answer.
void editor_with(const std::string& script, const Lines& text, const std::string& dir, const std::string& name) {
  test::fresh_editor(script);
  test::set_text(text);
  // Every directory passed in ends with a slash, because directory and name are joined by plain
  // concatenation.
  file_dir = dir;
  file_name = name;
}

// Global because record_percent is a plain function with nowhere else to keep the values. A test
// must clear it before it registers the listener.
std::vector<int32_t> percents;
void record_percent(int32_t p) { percents.push_back(p); }

// Masks the file type away and keeps the permission and special bits, so a regular file with
// st_mode 0100640 gives 0640. A path that stat cannot read gives -1, which no masked mode can
// equal. Symbolic links are followed.
int mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Each line ends in CR LF, the last one too, and an empty line is written as the bare pair. The
// bytes 0x0c and 0xe6 must reach the disk unconverted.
TEST(FilesSave, WriteSavesEveryLineWithCrLf) {
  const std::string dir = test::scratch();
  editor_with("key enter\n", {"first", "", "\x0c" "third\xe6"}, dir, "out.txt");
  write_command();
  EXPECT_EQ(test::get(dir + "out.txt"), "first\r\n\r\n\x0c" "third\xe6\r\n");
  EXPECT_EQ(file_name, "out.txt");
  auto selectors = test::events("file_selector");
  ASSERT_EQ(selectors.size(), 1u);
  EXPECT_EQ(selectors[0]["title"], "VELLUX v4.0 - Save File");
  EXPECT_EQ(selectors[0]["default"], "out.txt");
  EXPECT_EQ(test::names_in(dir), Lines{"out.txt"});  // no temporary file left
  EXPECT_FALSE(progress_shown);
  EXPECT_EQ(test::events("pointer").back()["shape"], 0);
}

// A loaded text goes out as long stretches of the storage it was read into,
// line ends and all, where its lines still lie there: whatever was changed
// since, the file holds exactly the text's lines in the text's form. The
// text is larger than a block of the loader and than one stretch of the
// writer, with empty lines alone and in pairs and code page 437 letters.
TEST(FilesSave, TheSavedBytesAreTheLinesInTheTextsForm) {
  const std::string dir = test::scratch();
  std::mt19937 rng(27);
  Lines lines;
  for (size_t bytes = 0; bytes < 5'000'000;) {
    std::string line;
    const unsigned kind = rng() % 16;
    if (kind == 1) line = "caf\x82 na\xa4ve \xc4\xc4";
    if (kind >= 2) {
      line.resize(1 + rng() % 78);
      for (char& c : line) c = static_cast<char>('a' + rng() % 26);
    }
    if (kind == 3) lines.emplace_back();  // two empty lines before it
    bytes += line.size() + 2;
    lines.push_back(line);
  }
  auto file_of = [&](bool unix_ends, bool utf8) {
    std::string bytes;
    for (const std::string& line : lines) {
      if (utf8) {
        std::string encoded;
        platform::encode_cp437_utf8(line, encoded);
        bytes += encoded;
      } else {
        bytes += line;
      }
      bytes += unix_ends ? "\n" : "\r\n";
    }
    return bytes;
  };
  const int32_t middle = 70'000;
  struct Case {
    const char* what;
    bool unix_ends = false, utf8 = false;  // the loaded file's form
    std::function<void()> change;
    int32_t first = 1, last = 0;  // a block, else the whole text
  } cases[] = {
      {"untouched, DOS", false, false, [] {}},
      {"untouched, Unix", true, false, [] {}},
      {"untouched, UTF-8", true, true, [] {}},
      {"the first line changed", false, false, [] { text_lines.set(1, "first"); }},
      {"a line in the middle changed", false, false, [&] { text_lines.set(middle, "changed"); }},
      {"the last line changed", true, false, [] { text_lines.set(lines_used, "last"); }},
      {"a line made empty, one made longer", false, false,
       [&] {
         text_lines.set(middle, "");
         text_lines.set(middle + 9, text_lines.get(middle + 9) + "x");
       }},
      {"lines deleted at the start and in the middle", false, false,
       [&] {
         delete_line_at(1);
         for (int k = 0; k < 1000; ++k) delete_line_at(middle);
       }},
      {"lines inserted, an empty one between two that lay together", true, false,
       [&] {
         insert_line_at(middle, "");
         insert_line_at(2, "new");
         insert_line_at(lines_used + 1, "at the end");
       }},
      {"DOS saved as Unix", false, false, [] { text_form.unix_ends = true; }},
      {"Unix saved as DOS", true, false, [] { text_form.unix_ends = false; }},
      {"code page 437 saved as UTF-8", false, false, [] { text_form.utf8 = true; }},
      {"UTF-8 saved as code page 437", true, true, [] { text_form.utf8 = false; }},
      {"with a mark in front, without a last line end", false, false,
       [] {
         text_form.bom = true;
         text_form.final_end = false;
       }},
      {"a block", false, false, [] {}, 3, middle},
  };
  for (const Case& c : cases) {
    test::fresh_editor("key a\n", 100'000'000);
    const std::string loaded = file_of(c.unix_ends, c.utf8);
    test::put(dir + "in.txt", loaded);
    file_dir = dir;
    file_name = "in.txt";
    cmdline_length = 1;
    read_or_merge();
    ASSERT_EQ(lines_used, static_cast<int32_t>(lines.size())) << c.what;
    c.change();
    const int32_t last = c.last > 0 ? c.last : lines_used;
    const bool block = c.last > 0;
    std::string expected = text_form.bom ? "\xef\xbb\xbf" : "";
    for (int32_t i = c.first; i <= last; ++i) {
      std::string line = text_lines.get(i);
      if (text_form.utf8) {
        std::string encoded;
        platform::encode_cp437_utf8(line, encoded);
        line = encoded;
      }
      expected += line;
      if (i < last || text_form.final_end || block) expected += text_form.unix_ends ? "\n" : "\r\n";
    }
    test::set_script("key enter\n");
    file_name = "out.txt";
    std::remove((dir + "out.txt").c_str());
    ASSERT_EQ(save_lines(c.first, last, block ? "Block" : "File"), SaveOutcome::written) << c.what;
    const std::string written = test::get(dir + "out.txt");
    EXPECT_EQ(written.size(), expected.size()) << c.what;
    EXPECT_TRUE(written == expected) << c.what;
    if (std::string_view(c.what).starts_with("untouched")) {
      EXPECT_TRUE(written == loaded) << c.what;
    }
  }
}

// A text of a single empty line counts as no text at all. The check comes before the file
// selector, so no name is ever asked for.
TEST(FilesSave, OneEmptyLineIsNothingToSave) {
  editor_with("key enter\n", {""}, test::scratch(), "x.txt");
  write_command();
  EXPECT_EQ(alert_texts(), Lines{"VELLUX v4.0||Nothing to Save! "});
  EXPECT_TRUE(test::events("file_selector").empty());
  EXPECT_EQ(test::events("alert")[0]["icon"], 3);
}

TEST(FilesSave, CancelledChoiceIsSaveAbortedAndKeepsTheName) {
  const std::string dir = test::scratch();
  // Another name is typed before Esc, which shows that an abandoned choice does not leak into
  // file_name. The last Enter answers the alert about the aborted save.
  editor_with("key tab\ntype other.txt\nkey esc\nkey enter\n", {"a", "b"}, dir, "letter.txt");
  EXPECT_EQ(save_lines(1, 2, "File"), SaveOutcome::cancelled);
  EXPECT_EQ(alert_texts(), Lines{"VELLUX v4.0||Save aborted! "});
  EXPECT_EQ(file_name, "letter.txt");
  EXPECT_EQ(test::names_in(dir), Lines{});
}

TEST(FilesSave, BackupNames) {
  // The whole name and ".bak": a.v1.txt and a.txt keep backups of their own.
  EXPECT_EQ(backup_name("LETTER.TXT"), "LETTER.TXT.bak");
  EXPECT_EQ(backup_name("README"), "README.bak");
  EXPECT_EQ(backup_name("a.v1.txt"), "a.v1.txt.bak");
  EXPECT_EQ(backup_name("a.txt"), "a.txt.bak");
  EXPECT_EQ(backup_name(".profile"), ".profile.bak");
}

TEST(FilesSave, AnExistingFileIsReplacedBackedUpAppendedOrLeft) {
  const std::string dir = test::scratch();
  struct Case {
    const char* answer;
    SaveOutcome outcome;
    const char* file;
    const char* backup;
  } cases[] = {
      {"r", SaveOutcome::written, "new\r\ntext\r\n", "old backup\r\n"},
      {"b", SaveOutcome::written, "new\r\ntext\r\n", "old notes\r\n"},
      {"a", SaveOutcome::written, "old notes\r\nnew\r\ntext\r\n", "old backup\r\n"},
      {"x", SaveOutcome::cancelled, "old notes\r\n", "old backup\r\n"},
  };
  for (const Case& c : cases) {
    test::put(dir + "NOTES.TXT", "old notes\r\n");
    test::put(dir + "NOTES.TXT.bak", "old backup\r\n");
    editor_with(std::string("key enter\nkey ") + c.answer + "\n", {"new", "text"}, dir, "NOTES.TXT");
    EXPECT_EQ(save_lines(1, 2, "File"), c.outcome) << c.answer;
    EXPECT_EQ(test::get(dir + "NOTES.TXT"), c.file) << c.answer;
    EXPECT_EQ(test::get(dir + "NOTES.TXT.bak"), c.backup) << c.answer;
    EXPECT_EQ(alert_texts(), Lines{"VELLUX v4.0||File already exists ...     "});
    EXPECT_EQ(test::events("alert")[0]["buttons"], "_Replace|_Backup|_Append|E_xit");
    EXPECT_EQ(test::names_in(dir), (Lines{"NOTES.TXT", "NOTES.TXT.bak"}));
  }
  // The backup of a name without an old backup beside it.
  test::put(dir + "README", "readme\r\n");
  editor_with("key enter\nkey b\n", {"one", "two"}, dir, "README");
  EXPECT_EQ(save_lines(1, 2, "File"), SaveOutcome::written);
  EXPECT_EQ(test::get(dir + "README.bak"), "readme\r\n");
  EXPECT_EQ(test::get(dir + "README"), "one\r\ntwo\r\n");
}

// A backup name that is another link to the file itself.
TEST(FilesSave, AFileThatWouldBeItsOwnBackupIsRefused) {
  const std::string dir = test::scratch();
  test::put(dir + "notes.txt", "keep me\r\n");
  std::filesystem::create_hard_link(dir + "notes.txt", dir + "notes.txt.bak");
  editor_with("key enter\nkey b\nkey enter\n", {"new", "text"}, dir, "notes.txt");
  EXPECT_EQ(save_lines(1, 2, "File"), SaveOutcome::failed);
  EXPECT_EQ(test::get(dir + "notes.txt"), "keep me\r\n");
  EXPECT_EQ(alert_texts().back(), "VELLUX v4.0||'notes.txt' can not be |its own backup! ");
}

TEST(FilesSave, ReplaceKeepsThePermissionBitsAndWritesThroughALink) {
  const std::string dir = test::scratch();
  test::put(dir + "real.txt", "old\r\n");
  // 0640 differs from the 0644 that the new file gets further down, so kept bits cannot be
  // mistaken for default ones.
  chmod((dir + "real.txt").c_str(), 0640);
  std::filesystem::create_symlink("real.txt", dir + "link.txt");
  editor_with("key enter\nkey r\n", {"new", "bytes"}, dir, "link.txt");
  EXPECT_EQ(save_lines(1, 2, "File"), SaveOutcome::written);
  // Renaming a finished file onto the link's own name would turn the link into a regular file and
  // leave real.txt old. The save has to reach the file behind the link.
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.txt"));
  EXPECT_EQ(test::get(dir + "real.txt"), "new\r\nbytes\r\n");
  EXPECT_EQ(mode_of(dir + "real.txt"), 0640);
  // A new file takes the usual bits.
  const mode_t mask = umask(022);
  editor_with("key enter\n", {"new", "file"}, dir, "fresh.txt");
  save_lines(1, 2, "File");
  // The mask belongs to the whole process, so it is put back for the tests that follow. Under 022
  // the usual 0666 becomes 0644.
  umask(mask);
  EXPECT_EQ(mode_of(dir + "fresh.txt"), 0644);
}

TEST(FilesSave, TheBlockWriteTakesTheMarkedLinesAndLeavesThemMarked) {
  const std::string dir = test::scratch();
  struct Case {
    int32_t begin, end;
    const char* bytes;
  } cases[] = {
      {5, 5, "line 5\r\n"},
      {2, 4, "line 2\r\nline 3\r\nline 4\r\n"},
      {3, 0, "line 3\r\n"},  // only Begin set: that one line
      {0, 6, "line 6\r\n"},  // only End set
  };
  Lines text;
  for (int i = 1; i <= 8; ++i) text.push_back("line " + std::to_string(i));
  for (const Case& c : cases) {
    // The first case creates block.txt, so its r is not needed. From the second case on the file
    // exists and r replaces it.
    editor_with("key enter\nkey r\n", text, dir, "block.txt");
    block_marked = true;
    block_begin = c.begin;
    block_end = c.end;
    block_write_command();
    EXPECT_EQ(test::get(dir + "block.txt"), c.bytes) << c.begin << ".." << c.end;
    EXPECT_TRUE(block_marked);
    EXPECT_EQ(block_begin, c.begin);
    EXPECT_EQ(block_end, c.end);
  }
  EXPECT_EQ(test::events("file_selector").back()["title"], "VELLUX v4.0 - Save Block");
  // editor_with also clears the block left marked by the loop, so this command finds no block
  // although the text has eight lines.
  editor_with("key enter\n", text, dir, "block.txt");
  block_write_command();
  EXPECT_EQ(alert_texts(), Lines{"VELLUX v4.0||Nothing to Save! "});
}

TEST(FilesSave, ProgressCountsAgainstTheLastLineNumber) {
  const std::string dir = test::scratch();
  Lines text(100, "x");
  editor_with("key enter\n", text, dir, "part.txt");
  percents.clear();
  set_progress_listener(record_percent);
  save_lines(91, 100, "Block");
  // The percentage is the line's number against 100, not its place in the block: the first of the
  // ten lines reports 91, not 10. The leading 0 comes before any line is written.
  EXPECT_EQ(percents, (std::vector<int32_t>{0, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100}));
  // Ten lines of one character with CR LF make 10 * 3 = 30 bytes.
  EXPECT_EQ(test::get(dir + "part.txt").size(), 30u);
}

TEST(FilesSave, QuitEndsOnlyWhenTheTextWasWrittenOrTheSaveCancelled) {
  const std::string dir = test::scratch();
  std::filesystem::create_directory(dir + "gone");
  // The first key answers the quit question and the rest serve the save. In the failing case the
  // typed path leads into a directory that does not exist, so quitting then would lose the text.
  struct Case {
    const char* script;
    const char* name;
    bool quits;
  } cases[] = {
      {"key s\nkey enter\n", "saved.txt", true},
      {"key s\nkey esc\nkey enter\n", "saved.txt", true},             // cancelled
      {"key s\nkey tab\ntype nodir/x.txt\nkey enter\nkey enter\n", "x.txt", false},  // failed
      {"key a\n", "saved.txt", false},                                 // Abort
  };
  for (const Case& c : cases) {
    editor_with(c.script, {"some", "text"}, dir, c.name);
    quit_command();
    EXPECT_EQ(quit_flag, c.quits) << c.script;
    EXPECT_EQ(test::text(), (Lines{"some", "text"}));
  }
  EXPECT_EQ(alert_texts().front(), "VELLUX v4.0||Data in memory! Quit ...   ");
}

// Failures that really happen. Each must leave the old file and the text as
// they were and say which file and what the system said.
void expect_failure(const std::string& alert_start) {
  // Compares only the start of the last alert, so callers may leave off its ending. They must have
  // loaded exactly the lines "the" and "text", which are checked here as well.
  const Lines alerts = alert_texts();
  // Keeps back() below from being called on an empty vector. A fatal assertion leaves only this
  // helper, and the calling test goes on.
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back().substr(0, alert_start.size()), alert_start) << alerts.back();
  EXPECT_EQ(test::text(), (Lines{"the", "text"}));
}

// The blocks a save takes ahead of its bytes are given back: the file,
// replaced or appended to, holds only what its bytes need.
TEST(FilesSave, ASavedFileKeepsNoBlocksBeyondItsBytes) {
  const std::string dir = test::scratch();
  test::put(dir + "kept.txt", "old\r\n");
  Lines text(1000, std::string(70, 't'));
  std::string expected;
  for (const char* answer : {"r", "a"}) {
    editor_with(std::string("key enter\nkey ") + answer + "\n", text, dir, "kept.txt");
    ASSERT_EQ(save_lines(1, lines_used, "File"), SaveOutcome::written) << answer;
    for (const std::string& line : text) expected += line + "\r\n";
    EXPECT_TRUE(test::get(dir + "kept.txt") == expected) << answer;
    struct stat st;
    ASSERT_EQ(stat((dir + "kept.txt").c_str(), &st), 0);
    EXPECT_LE(st.st_blocks * 512, st.st_size + 64 * 1024) << answer;
  }
}

TEST(FilesSave, AFullDiskKeepsTheOldFileAndCutsAnAppendBack) {
  const std::string dir = test::scratch();
  test::SmallDisk disk(dir + "disk", 64 * 1024);
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (not root?): full-disk test skipped";
  const std::string path = disk.dir + "/" + "kept.txt";
  test::put(path, "old contents\r\n");
  // 2000 lines of 70 characters and CR LF come to 144000 bytes, more than twice the 65536 of the
  // disk, so each answer runs out of space partway.
  Lines big(2000, std::string(70, 'b'));
  for (const char* answer : {"r", "a", "b"}) {
    editor_with(std::string("key enter\nkey ") + answer + "\nkey enter\n", big, disk.dir + "/", "kept.txt");
    EXPECT_EQ(save_lines(1, lines_used, "File"), SaveOutcome::failed) << answer;
    // The file is not laid down again between answers, so each round also relies on the one before
    // having restored it. For Append that means cutting it back to its original 14 bytes.
    EXPECT_EQ(test::get(path), "old contents\r\n") << answer;
    EXPECT_EQ(test::names_in(disk.dir), Lines{"kept.txt"}) << answer;
    EXPECT_EQ(alert_texts().back(), "VELLUX v4.0||'kept.txt' not saved! |Error #61: No space left on device ");
    EXPECT_EQ(lines_used, 2000);
  }
}

TEST(FilesSave, AReadOnlyFileSystemIsReported) {
  const std::string dir = test::scratch();
  test::SmallDisk disk(dir + "disk", 64 * 1024);
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here (not root?): read-only test skipped";
  test::put(disk.dir + "/ro.txt", "old\r\n");
  // The old file has to be in place before this, as nothing can be created afterwards.
  ASSERT_TRUE(disk.make_read_only());
  for (const char* answer : {"r", "a"}) {
    editor_with(std::string("key enter\nkey ") + answer + "\nkey enter\n", {"the", "text"}, disk.dir + "/", "ro.txt");
    EXPECT_EQ(save_lines(1, 2, "File"), SaveOutcome::failed);
    // The number alone does not tell the causes apart, since #70 also comes with a denied
    // permission; the system's own words do.
    expect_failure("VELLUX v4.0||'ro.txt' not saved! |Error #70: Read-only file system");
    EXPECT_EQ(test::get(disk.dir + "/ro.txt"), "old\r\n");
  }
}

// Run as an ordinary user.
std::string shared_dir;
// Takes no arguments, so the directory comes in through shared_dir. Zero means that every check
// held, and 2 to 8 tell which one failed first.
int save_into_locked_places() {
  // A directory that is not writable: no new file there.
  editor_with("key enter\nkey enter\n", {"the", "text"}, shared_dir + "locked/", "new.txt");
  if (save_lines(1, 2, "File") != SaveOutcome::failed) return 2;
  if (alert_texts().back() != "VELLUX v4.0||'new.txt' not saved! |Error #70: Permission denied ") return 3;
  if (test::exists(shared_dir + "locked/new.txt")) return 4;
  // A file without write permission in a writable directory is not replaced.
  editor_with("key enter\nkey r\nkey enter\n", {"the", "text"}, shared_dir + "open/", "readonly.txt");
  // Renaming over a file needs write permission on the directory only, and this directory grants
  // it. The refusal must therefore come from the file's own permission bits.
  if (save_lines(1, 2, "File") != SaveOutcome::failed) return 5;
  if (test::get(shared_dir + "open/readonly.txt") != "protected\r\n") return 6;
  if (test::names_in(shared_dir + "open") != Lines{"readonly.txt"}) return 7;
  if (test::text() != Lines{"the", "text"}) return 8;
  return 0;
}

TEST(FilesSave, PlacesWithoutWritePermissionAreReported) {
  const test::SharedScratch scratch;
  shared_dir = scratch.path();
  std::filesystem::create_directory(shared_dir + "locked");
  chmod((shared_dir + "locked").c_str(), 0555);
  std::filesystem::create_directory(shared_dir + "open");
  chmod((shared_dir + "open").c_str(), 0777);
  test::put(shared_dir + "open/readonly.txt", "protected\r\n");
  chmod((shared_dir + "open/readonly.txt").c_str(), 0444);
  EXPECT_EQ(test::as_ordinary_user(save_into_locked_places), 0);
}

TEST(FilesSave, TheEmergencySaveWritesBesideTheFileElseAtHome) {
  const std::string dir = test::scratch();
  // The empty script fits a save that asks nothing: the name is the current file's with .save
  // added, or vellux.save when there is no name.
  editor_with("", {"the", "text"}, dir, "letter.txt");
  emergency_save();
  EXPECT_EQ(test::get(dir + "letter.txt.save"), "the\r\ntext\r\n");

  file_name.clear();
  emergency_save();
  EXPECT_EQ(test::get(dir + "vellux.save"), "the\r\ntext\r\n");

  // No directory to write in: the home directory.
  std::filesystem::create_directory(dir + "home");
  setenv("HOME", (dir + "home").c_str(), 1);
  file_dir = dir + "missing/";
  file_name = "x.txt";
  emergency_save();
  EXPECT_EQ(test::get(dir + "home/x.txt.save"), "the\r\ntext\r\n");

  // Nothing present, nothing written.
  test::set_text({""});
  file_dir = dir;
  file_name = "empty.txt";
  // The single empty line counts as no text here too, so no empty .save file is left behind.
  emergency_save();
  EXPECT_FALSE(test::exists(dir + "empty.txt.save"));
}

// The program told to end from outside: the text is saved at the next read.
// In a child process of its own, as an ending is taken up once in a process.
void end_by_sigterm() {
  EXPECT_EXIT(
      {
        platform::install_termination_signals();
        platform::set_termination_handler(emergency_save);
        std::raise(SIGTERM);
        try {
          platform::read_key_nowait();
        } catch (const test::ProgramExit& e) {
          std::_Exit(e.code);
        }
        std::_Exit(0);  // the program should have ended
      },
      testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST(FilesSave, ATerminationSignalSavesTheTextAtTheNextRead) {
  const std::string dir = test::scratch();
  editor_with("key a\n", {"unsaved", "work"}, dir, "draft.txt");
  end_by_sigterm();
  EXPECT_EQ(test::get(dir + "draft.txt.save"), "unsaved\r\nwork\r\n");
}

// A fault of the program itself is no ending signal: nothing more can be
// trusted, no save is tried, and the fault ends the program as it would.
TEST(FilesSave, AFaultOfTheProgramItselfSavesNothing) {
  const std::string dir = test::scratch();
  editor_with("key a\n", {"unsaved"}, dir, "fault.txt");
  auto not_an_ending = [](int status) { return !WIFEXITED(status) || WEXITSTATUS(status) < 128; };
  EXPECT_EXIT(
      {
        platform::install_termination_signals();
        platform::set_termination_handler(emergency_save);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        platform::read_key_nowait();
        std::_Exit(0);
      },
      not_an_ending, "");
  EXPECT_EXIT(
      {
        platform::install_termination_signals();
        platform::set_termination_handler(emergency_save);
        std::abort();
      },
      not_an_ending, "");
  EXPECT_FALSE(test::exists(dir + "fault.txt.save"));
}

// A text read from a Unix UTF-8 file with a byte-order mark and no final
// line end is saved the same way.
TEST(FilesSave, TheSaveAfterATerminationSignalHasTheTextsForm) {
  const std::string dir = test::scratch();
  const std::string bytes = "\xef\xbb\xbf" "caf\xc3\xa9\nlast";
  test::put(dir + "f.txt", bytes);
  editor_with("key a\n", {""}, dir, "f.txt");
  cmdline_length = 1;
  read_or_merge();
  end_by_sigterm();
  EXPECT_EQ(test::get(dir + "f.txt.save"), bytes);
}


// A temporary file that a killed run left beside its target goes at the next
// save into the directory; one that a live writer holds stays, and so does
// anything else with a dot.
TEST(FilesSave, AStaleTemporaryFileGoesAtTheNextSaveALiveOneStays) {
  const std::string dir = test::scratch();
  test::put(dir + ".letter.txt.vellux-Ab3dE9", "half a text");
  test::put(dir + ".notes.vellux-LIVE42", "being written");
  test::put(dir + ".profile", "mine");
  const int live = open((dir + ".notes.vellux-LIVE42").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(live, 0);
  // A flock lock belongs to the open file description, so the save's own attempt through another
  // descriptor is refused even within one process. This lets the test play the live writer itself.
  ASSERT_EQ(flock(live, LOCK_EX), 0);
  // The target is neither letter.txt nor notes, which shows that the clearing covers the directory
  // and not just leftovers of the file being saved.
  editor_with("key enter\n", {"new", "text"}, dir, "other.txt");
  EXPECT_EQ(save_lines(1, 2, "File"), SaveOutcome::written);
  // Closing releases the lock, so it has to wait until the save is over.
  close(live);
  EXPECT_EQ(test::names_in(dir), (Lines{".notes.vellux-LIVE42", ".profile", "other.txt"}));
}

}  // namespace
}  // namespace vellux
