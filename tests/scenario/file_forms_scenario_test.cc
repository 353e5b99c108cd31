// The real program, headless, on the files of this platform: each file read
// from the command line and written back over itself is the same file byte
// for byte, whatever its line ends and encoding; a merge takes on the text's
// form, an append the form of the file appended to; a block is written in
// the text's form; VELLUX_FORMAT gives the form of a new text; a typed "é"
// finds the one of a UTF-8 file, and the printer gets code page 437.
#include <gtest/gtest.h>

#include "support/run_program.hh"

namespace vellux::test {
namespace {

const std::string beyond_alert =
    "VELLUX v4.0||'f.txt' holds characters|beyond code page 437:|they are shown as bytes. ";

TEST(FileFormsScenario, AFileWrittenBackUnchangedIsTheSameFile) {
  struct Case {
    const char* what;
    std::string bytes;
    nlohmann::json lines;  // as the state gives them (UTF-8)
    bool beyond = false;
  } cases[] = {
      {"LF", "one\ntwo\n", {"one", "two"}},
      {"LF, no final line end", "one\ntwo", {"one", "two"}},
      {"LF, a lone CR", "one\rstill\ntwo\r\n", {"one\rstill", "two\r"}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR LF, no final line end", "one\r\ntwo", {"one", "two"}},
      {"CR LF, a lone CR and LF", "a\rb\r\nc\nd\r\n", {"a\rb", "c\nd"}},
      {"UTF-8", "caf\xc3\xa9 na\xc3\xafve \xc2\xbd\n\xe2\x94\x80\xe2\x94\x90\n", {"café naïve ½", "─┐"}},
      {"UTF-8 with a byte-order mark", "\xef\xbb\xbfGr\xc3\xbc\xc3\x9f" "e\r\nok\r\n", {"Grüße", "ok"}},
      {"a byte-order mark on ASCII", "\xef\xbb\xbfplain\n", {"plain"}},
      {"UTF-8 beyond code page 437", "5 \xe2\x82\xac\nsnow \xe2\x98\x83\n", {"5 Γé¼", "snow Γÿâ"}, true},
      {"Latin-1", "caf\xe9\r\nna\xefve\r\n", {"cafΘ", "na∩ve"}},
      {"invalid UTF-8 after valid", "caf\xc3\xa9\n\xc3(\n", {"caf├⌐", "├("}},
  };
  for (const Case& c : cases) {
    const std::string dir = scratch_dir();
    write_file(dir + "f.txt", c.bytes);
    const std::string script = std::string("key space\nkey a\n") + (c.beyond ? "key enter\n" : "") +
                               "state s.json\nkey ctrl+w\nkey enter\nkey r\nkey esc\nkey n\n";
    Result r = run_vellux({script, {"f.txt"}}, dir);
    ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
    EXPECT_EQ(read_json(dir + "s.json")["lines"], c.lines) << c.what;
    EXPECT_EQ(read_file(dir + "f.txt"), c.bytes) << c.what;
    bool said = false;
    for (const auto& alert : r.events("alert")) said = said || alert["text"] == beyond_alert;
    EXPECT_EQ(said, c.beyond) << c.what;
  }
}

// An empty file (or only a line end) is one empty line; the file stays.
TEST(FileFormsScenario, AnEmptyFileStaysAsItWas) {
  for (const std::string bytes : {"", "\n", "\r\n"}) {
    const std::string dir = scratch_dir();
    write_file(dir + "f.txt", bytes);
    Result r = run_vellux({"key space\nkey a\nstate s.json\nkey esc\n", {"f.txt"}}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_json(dir + "s.json")["lines"], nlohmann::json::array({""}));
    EXPECT_EQ(read_file(dir + "f.txt"), bytes);
  }
}

// An edited UTF-8 Unix file: typed accents go back as UTF-8.
TEST(FileFormsScenario, TypedCharactersAreWrittenInTheTextsEncoding) {
  const std::string dir = scratch_dir();
  write_file(dir + "f.txt", "caf\xc3\xa9\n");
  Result r = run_vellux({"key space\nkey a\nkey ins\ntype \xc3\xa9t\xc3\xa9 \n"
                         "key ctrl+w\nkey enter\nkey r\nkey esc\nkey n\n",
                         {"f.txt"}},
                        dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir + "f.txt"), "\xc3\xa9t\xc3\xa9 caf\xc3\xa9\n");
}

// Find of a typed "é" stops on the "é" of a UTF-8 file.
TEST(FileFormsScenario, FindOfATypedAccentFindsItInAUtf8Text) {
  const std::string dir = scratch_dir();
  write_file(dir + "f.txt", "plain\nline\ncaf\xc3\xa9 au lait\n");
  Result r = run_vellux({"key space\nkey a\nkey ctrl+f\nkey y\ntype \xc3\xa9\nkey enter\n"
                         "state s.json\nkey ctrl+q\nkey n\n",
                         {"f.txt"}},
                        dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  nlohmann::json s = read_json(dir + "s.json");
  EXPECT_EQ(s["cur_line"], 3);
  EXPECT_EQ(s["cur_col"], 4);
}

// Merged lines take on the text's form; the text keeps its own.
TEST(FileFormsScenario, AMergedFileTakesOnTheTextsForm) {
  struct Case {
    const char* what;
    std::string text, merged, saved;
  } cases[] = {
      {"Unix UTF-8 into DOS", "dos 1\r\ndos 2\r\n", "caf\xc3\xa9\nunix\n", "caf\x82\r\nunix\r\ndos 1\r\ndos 2\r\n"},
      {"DOS into Unix UTF-8", "\xc3\xa9t\xc3\xa9\nu2\n", "dos\r\nzw\x94lf\r\n",
       "dos\nzw\xc3\xb6lf\n\xc3\xa9t\xc3\xa9\nu2\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = scratch_dir();
    write_file(dir + "text.txt", c.text);
    write_file(dir + "in.txt", c.merged);
    Result r = run_vellux({"key space\nkey a\n"
                           "key ctrl+r\nkey m\nkey tab\ntype in.txt\nkey enter\nkey a\n"
                           "key ctrl+w\nkey tab\ntype out.txt\nkey enter\nkey esc\nkey n\n",
                           {"text.txt"}},
                          dir);
    ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
    EXPECT_EQ(read_file(dir + "out.txt"), c.saved) << c.what;
  }
}

// Appended lines take the form of the file they go to, never a mixture.
TEST(FileFormsScenario, AppendWritesInTheFormOfTheFileAppendedTo) {
  struct Case {
    const char* what;
    std::string old_file, appended;
  } cases[] = {
      {"to a DOS file", "old\r\n", "old\r\nn\x82w\r\ntwo\r\n"},
      {"to a Unix file", "old\n", "old\nn\x82w\ntwo\n"},
      {"to a Unix UTF-8 file", "\xc3\xb6ld\n", "\xc3\xb6ld\nn\xc3\xa9w\ntwo\n"},
      {"to a DOS UTF-8 file", "\xc3\xb6ld\r\n", "\xc3\xb6ld\r\nn\xc3\xa9w\r\ntwo\r\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = scratch_dir();
    write_file(dir + "target.txt", c.old_file);
    Result r = run_vellux({"key space\ntype n\xc3\xa9w\nkey enter\ntype two\n"
                           "key ctrl+w\nkey tab\ntype target.txt\nkey enter\nkey a\nkey esc\nkey n\n"},
                          dir);
    ASSERT_EQ(r.exit_code, 0) << c.what << r.err;
    EXPECT_EQ(read_file(dir + "target.txt"), c.appended) << c.what;
  }
}

// A block goes out in the text's form, its last line ended like the others.
TEST(FileFormsScenario, AWrittenBlockHasTheTextsForm) {
  const std::string dir = scratch_dir();
  write_file(dir + "f.txt", "\xef\xbb\xbf" "one\nt\xc3\xa9o\nthree");
  Result r = run_vellux({"key space\nkey a\nkey down\nkey f2\nkey down\nkey f3\n"
                         "key f6\nkey tab\ntype block.txt\nkey enter\nkey esc\nkey n\n",
                         {"f.txt"}},
                        dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(dir + "block.txt"), "\xef\xbb\xbft\xc3\xa9o\nthree\n");
}

// A new text takes VELLUX_FORMAT: unix is LF and UTF-8, dos (and unset) CR LF and code page 437.
TEST(FileFormsScenario, ANewTextTakesTheFormatSetting) {
  struct Case {
    const char* setting;
    std::string saved;
  } cases[] = {
      {"unix", "n\xc3\xa9w\ntwo\n"},
      {"dos", "n\x82w\r\ntwo\r\n"},
      {"", "n\x82w\r\ntwo\r\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = scratch_dir();
    Launch run{"key space\ntype n\xc3\xa9w\nkey enter\ntype two\n"
               "key ctrl+w\nkey tab\ntype new.txt\nkey enter\nkey esc\nkey n\n"};
    if (*c.setting) run.env["VELLUX_FORMAT"] = c.setting;
    Result r = run_vellux(run, dir);
    ASSERT_EQ(r.exit_code, 0) << c.setting << r.err;
    EXPECT_EQ(read_file(dir + "new.txt"), c.saved) << c.setting;
  }
}

// The printer gets code page 437 codes: a UTF-8 text prints its accents.
TEST(FileFormsScenario, AUtf8TextPrintsInCodePage437) {
  const std::string dir = scratch_dir();
  write_file(dir + "t.txt", "caf\xc3\xa9 \xe2\x94\x80\nend\n");
  Result r = run_vellux({"key space\nkey a\nkey ctrl+p\nwait 10\nkey esc\nkey n\n",
                         {"t.txt"},
                         {{"VELLUX_PRINTER", dir + "out.prn"}}},
                        dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string printed = read_file(dir + "out.prn");
  EXPECT_NE(printed.find("\r\ncaf\x82 \xc4\r\n"), std::string::npos);
  EXPECT_EQ(printed.find("\xc3"), std::string::npos);
}

}  // namespace
}  // namespace vellux::test
