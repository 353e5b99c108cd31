// The files of this platform in the process: what a file's bytes are taken
// for (UTF-8 code page 437 holds, beyond it, anything else), the decoding
// and encoding of every code, the form a text takes from its file, and
// lines longer than a block of the loader.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/startup.hh"
#include "files/files.hh"
#include "files/text_form.hh"
#include "files_fixture.hh"
#include "platform/text_codec.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"

namespace vellux {
namespace {

using Lines = std::vector<std::string>;

// The start-up load of `bytes` as dir/f.txt, answering All (and `more`).
void startup_load(const std::string& dir, const std::string& bytes, const std::string& more = "",
                  long long memory = 400000) {
  test::fresh_editor("key a\n" + more, memory);
  test::put(dir + "f.txt", bytes);
  file_dir = dir;
  file_name = "f.txt";
  cmdline_length = 1;
  read_or_merge();
}

TEST(TextCodec, TheBytesAreTakenForWhatTheyAre) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid, multi_byte, beyond;
  } cases[] = {
      {"ASCII", "plain text\n", true, false, false},
      {"accents", "caf\xc3\xa9 \xc3\xb1", true, true, false},
      {"box drawing and Greek", "\xe2\x94\x80\xce\xb1\xe2\x88\x9e", true, true, false},
      {"no-break space", "\xc2\xa0", true, true, false},
      {"euro", "\xe2\x82\xac", true, true, true},
      {"emoji", "\xf0\x9f\x98\x80", true, true, true},
      {"a control glyph is no character of the text", "\xe2\x98\xba", true, true, true},
      {"Latin-1", "caf\xe9", false, false, false},
      {"overlong", "\xc0\xaf", false, false, false},
      {"surrogate", "\xed\xa0\x80", false, false, false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false, false, false},
      {"cut at the end", "ok \xc3", false, false, false},
      {"continuation alone", "\x80", false, false, false},
  };
  for (const Case& c : cases) {
    // Whole, and in two pieces at every place (a character cut between them).
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      platform::Utf8Scan scan;
      scan.add(c.bytes.data(), cut);
      scan.add(c.bytes.data() + cut, c.bytes.size() - cut);
      scan.finish();
      EXPECT_EQ(scan.valid(), c.valid) << c.what << " cut at " << cut;
      if (c.valid) {
        EXPECT_EQ(scan.multi_byte(), c.multi_byte) << c.what;
        EXPECT_EQ(scan.beyond_cp437(), c.beyond) << c.what;
      }
    }
  }
}

TEST(TextCodec, EveryCodeGoesToUtf8AndBack) {
  std::string codes;
  for (int c = 1; c < 256; ++c) codes += static_cast<char>(c);
  codes += std::string(40, 'x') + "\x82" + std::string(17, 'y');  // the runs of eight as well
  std::string utf8;
  platform::encode_cp437_utf8(codes, utf8);
  platform::Utf8Scan scan;
  scan.add(utf8.data(), utf8.size());
  scan.finish();
  EXPECT_TRUE(scan.cp437_text());
  std::string back = utf8;
  back.resize(platform::decode_utf8_cp437(back.data(), back.size()));
  EXPECT_EQ(back, codes);
  std::string e_acute;
  platform::encode_cp437_utf8("\x82", e_acute);
  EXPECT_EQ(e_acute, "\xc3\xa9");
}

TEST(TextForm, AFileGivesTheTextItsForm) {
  struct Case {
    std::string bytes;
    const char* form;
  } cases[] = {
      {"a\nb\n", "Unix, CP437"},
      {"a\r\nb\r\n", "DOS, CP437"},
      {"caf\xc3\xa9\n", "Unix, UTF-8"},
      {"\xef\xbb\xbf" "a\r\n", "DOS, UTF-8 with BOM"},
      {"5 \xe2\x82\xac\n", "Unix, CP437"},  // beyond code page 437: bytes
      {"caf\xe9\r\n", "DOS, CP437"},
  };
  const std::string dir = test::scratch();
  for (const Case& c : cases) {
    startup_load(dir, c.bytes, "key enter\n");
    EXPECT_EQ(form_text(text_form), c.form) << c.bytes;
  }
  // A file without a line end takes the line ends of the setting.
  setenv("VELLUX_FORMAT", "unix", 1);
  startup_load(dir, "no end");
  EXPECT_EQ(form_text(text_form), "Unix, CP437");
  unsetenv("VELLUX_FORMAT");
  EXPECT_FALSE(text_form.final_end);
}

// The form as the recovery file keeps it, and back.
TEST(TextForm, TheFormGoesIntoWordsAndBack) {
  struct Case {
    TextForm form;
    const char* words;
  } cases[] = {
      {{false, false, false, true}, "dos"},
      {{true, true, false, true}, "unix utf-8"},
      {{false, true, true, false}, "dos utf-8 bom no-final-end"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_words(c.form), c.words);
    TextForm back{true, false, true, false};
    form_from_words(c.words, back);
    EXPECT_EQ(form_words(back), c.words);
  }
  TextForm kept{true, true, false, true};
  form_from_words("dos utf-16", kept);  // a word of no form: nothing taken
  EXPECT_EQ(form_words(kept), "unix utf-8");
}

TEST(TextForm, AMergeKeepsTheTextsForm) {
  const std::string dir = test::scratch();
  startup_load(dir, "dos\r\n");
  test::put(dir + "in.txt", "caf\xc3\xa9\n");
  test::set_script("key m\nkey tab\ntype in.txt\nkey enter\nkey a\n");
  read_or_merge();
  EXPECT_EQ(test::text(), (Lines{"caf\x82", "dos"}));
  EXPECT_EQ(form_text(text_form), "DOS, CP437");
}

// A line longer than a block of the loader, cut between two blocks inside a
// character and, in a DOS file, between its CR and LF.
TEST(TextForm, ALineLongerThanABlockIsBrokenLikeAnyOther) {
  const std::string dir = test::scratch();
  const size_t block = LineStore::image_bytes;
  for (const char* end : {"\n", "\r\n"}) {
    std::string line;
    while (line.size() < block * 2 + 1000) line += "\xc3\xa9";
    const std::string bytes = std::string("head") + end + line + end + "tail" + end;
    startup_load(dir, bytes, "", 100'000'000);
    const Lines text = test::text();
    const size_t chars = line.size() / 2;
    ASSERT_EQ(text.size(), 2 + (chars + 78) / 79) << end;
    EXPECT_EQ(text.front(), "head");
    EXPECT_EQ(text[1], std::string(79, '\x82'));
    EXPECT_EQ(text[text.size() - 2], std::string(chars % 79 == 0 ? 79 : chars % 79, '\x82'));
    EXPECT_EQ(text.back(), "tail");
  }
  // The CR of a DOS line end the last byte before a block starts.
  const size_t stride = block - 512;
  std::string bytes = "x\r\n";
  bytes += std::string(stride - 1 - bytes.size(), 'q') + "\r\nafter\r\n";
  ASSERT_EQ(bytes[stride - 1], '\r');
  startup_load(dir, bytes, "", 100'000'000);
  const Lines text = test::text();
  EXPECT_EQ(text.back(), "after");
  EXPECT_EQ(text.size(), 2 + (stride - 4 + 78) / 79);
}

// A UTF-8 file that does not fit, over several blocks: the part after the
// limit starts at the file's offset of the first line not stored (decoding
// moved the lines in memory, not in the file), and "more of" goes on there.
TEST(TextForm, ATooLargeUtf8FileGoesOnWhereItStopped) {
  const std::string dir = test::scratch();
  Lines lines;
  std::string bytes;
  std::vector<size_t> offsets;
  for (int i = 1; i <= 500'000; ++i) {
    offsets.push_back(bytes.size());
    bytes += "l\xc3\xadne \xe2\x94\x80 " + std::to_string(i) + "\n";
    lines.push_back("l\xa1ne \xc4 " + std::to_string(i));
  }
  test::fresh_editor("key a\nkey enter\n", 30'000'000);
  const int32_t limit = max_lines * 95 / 100;
  test::put(dir + "f.txt", bytes);
  file_dir = dir;
  file_name = "f.txt";
  cmdline_length = 1;
  read_or_merge();
  ASSERT_EQ(lines_used, limit - 1);
  EXPECT_TRUE(test::text() == Lines(lines.begin(), lines.begin() + (limit - 1)));
  EXPECT_EQ(resume_offset, static_cast<int32_t>(offsets[static_cast<size_t>(limit - 1)]) + 1);
  test::set_script("key o\nkey a\nkey enter\n");
  read_or_merge();
  EXPECT_TRUE(test::text() == Lines(lines.begin() + (limit - 1), lines.end())) << lines_used;
  EXPECT_EQ(resume_offset, 0);
  EXPECT_EQ(form_text(text_form), "Unix, UTF-8");
}

}  // namespace
}  // namespace vellux
