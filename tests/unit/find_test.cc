// Find and Replace: the questions, the scan from the character after the
// cursor, the counts, the line-length question and the drawing of All.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/blocks.hh"
#include "platform/screen.hh"
#include "screen/alerts.hh"
#include "screen/dialogs.hh"
#include "search/scan.hh"
#include "search/search.hh"
#include "support/editing.hh"
#include "support/screen_capture.hh"
#include "support/test_support.hh"
#include "text/buffer.hh"
#include "text/fold.hh"

namespace vellux {
namespace {

using test::Alert;
using test::expect_alert;
using test::marked_text;
using test::show_text;

TEST(LineScanner, FindsTheFirstWholeOccurrenceFromAnIndex) {
  struct Case {
    std::string needle, line;
    size_t from;
    bool fold;
    size_t at;
  } cases[] = {
      {"ab", "ababab", 0, false, 0},
      {"ab", "ababab", 1, false, 2},
      {"ab", "ababab", 5, false, LineScanner::none},
      {"ab", "ababab", 4, false, 4},
      {"ab", "ababab", 99, false, LineScanner::none},
      {"abc", "ab", 0, false, LineScanner::none},
      {"aab", "aaab", 0, false, 1},
      {"zq", "zzzzzzzzzzzzzzzzzzzzzq", 0, false, 20},  // the rarer byte found, the other compared
      {"fox", "the quick brown fox", 0, false, 16},
      {"FOX", "the quick brown fox", 0, false, LineScanner::none},
      {"FOX", "the quick brown fox", 0, true, 16},
      {"FOX", "the quick brown FoX", 0, true, 16},
      {"FOX", std::string(40, 'f') + "oX", 0, true, 39},
      {"\x9A" "BER", "\x81" "ber \x9A" "BER \x9A" "ber", 0, true, 0},
      {"\x9A" "BER", "\x81" "ber \x9A" "BER \x9A" "ber", 1, true, 5},
      {"\x9A" "BER", "\x81" "ber \x9A" "BER \x9A" "ber", 6, true, 10},
      {"\x85", "\xB7\x85", 0, true, 1},  // à has no capital: it matches only itself
      {"\x85", "\xB7", 0, true, LineScanner::none},
      {"1.5", "1x5 1.5", 0, true, 4},
      {std::string("a\0b", 3), std::string("xa\0b", 4), 0, false, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineScanner(c.needle, c.fold).find(c.line, c.from), c.at)
        << c.needle << " in " << c.line << " from " << c.from << (c.fold ? " folded" : "");
}

// Every byte pair, with and without case, against std::string::find over
// the line (folded with upper_fold when the case does not count).
TEST(LineScanner, AgreesWithFindOverTheFoldedLine) {
  for (bool fold : {false, true})
    for (int a = 0; a < 256; ++a) {
      std::string needle = std::string(1, static_cast<char>(a)) + "Q";
      if (fold) needle = upper_fold(needle);
      const LineScanner scanner(needle, fold);
      for (int b = 0; b < 256; ++b) {
        const std::string line = std::string("xq") + static_cast<char>(b) + "q" + static_cast<char>(a) + "Q";
        const std::string seen = fold ? upper_fold(line) : line;
        for (size_t from : {0, 1, 2, 3, 4})
          ASSERT_EQ(scanner.find(line, from), seen.find(needle, from)) << a << " " << b << " " << from << fold;
      }
    }
}

const Alert case_question{"||Case sensitive? ", "_Yes|_No", 2, 2};
const Alert mode_question{"||Replace All or Next?    ", "_All|_Next|_Cancel", 2, 1};
const Alert length_question{"||CHR$ from line end | will be lost!", "_OK!|_Abort", 2, 2};
Alert not_found(int count) { return {"||String not found! |Matches: " + std::to_string(count), "_Abort", 1, 1}; }

// The script answers of a Find: the case question, then the field emptied and typed.
std::string find_answers(bool with_case, const std::string& text) {
  return std::string(with_case ? "key y\n" : "key n\n") + "key esc\n" + (text.empty() ? "" : "type " + text + "\n") +
         "key enter\n";
}
// A Replace: the Find answers, the replacement, and the mode question ("a", "n", "c").
std::string replace_answers(bool with_case, const std::string& text, const std::string& by, const char* mode) {
  return find_answers(with_case, text) + "key esc\n" + (by.empty() ? "" : "type " + by + "\n") + "key enter\n" +
         (mode ? std::string("key ") + mode + "\n" : "");
}

TEST(Find, OneLineTextIsNeverSearched) {
  test::fresh_editor("key enter\nkey enter\n");
  show_text({"a one-line text with te|xt"});
  test::press("ctrl+f");
  test::press("ctrl+e");
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 2u);
  expect_alert(alerts[0], {"||Nothing to Find!", "_Abort", 1, 1});
  expect_alert(alerts[1], {"||Nothing to Find/Replace!", "_Abort", 1, 1});
  EXPECT_EQ(test::events("bell").size(), 2u);
  EXPECT_TRUE(test::events("tone").empty());
  EXPECT_EQ(cur_col, 24);
  EXPECT_EQ(test::text(), std::vector<std::string>{"a one-line text with text"});
}

TEST(Find, PassesOverTheOccurrenceAtTheCursorAndRedraws) {
  test::fresh_editor(find_answers(true, "abc"));
  std::vector<std::string> lines(40, "filler");
  lines[19] = "|abc abc";
  show_text(lines, 10);
  test::press("ctrl+f");
  EXPECT_EQ(cur_line, 20);
  EXPECT_EQ(cur_col, 5);
  EXPECT_EQ(cur_row, 15);
  EXPECT_TRUE(test::window_matches_redraw());
  EXPECT_EQ(match_count, 1);
  EXPECT_TRUE(match_found);
  // The attention signal of the question and of the field; the busy pointer for the scan.
  EXPECT_EQ(test::events("tone").size(), 6u);
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 1u);
  expect_alert(alerts[0], case_question);
  auto pointers = test::events("pointer");
  ASSERT_EQ(pointers.size(), 2u);
  EXPECT_EQ(pointers[0]["shape"], 2);
  EXPECT_EQ(pointers[1]["shape"], 0);
}

TEST(Find, FoundNearTheTopShowsTheTextFromItsStart) {
  test::fresh_editor(find_answers(true, "here"));
  std::vector<std::string> lines(40, "filler");
  lines[11] = "it is here";
  show_text(lines);
  test::press("ctrl+f");
  EXPECT_EQ(cur_line, 12);
  EXPECT_EQ(cur_col, 7);
  EXPECT_EQ(cur_row, 14);
}

TEST(Find, WithoutCaseStoresTheCapitalsAndOffersThem) {
  // "straße": ß has no capital; "über" finds Über and ÜBER.
  test::fresh_editor(find_answers(false, "straße") + "key enter\n" + find_answers(false, "über"));
  show_text({"|", "\x9A" "ber alles", "und \x9A" "BER"});
  test::press("ctrl+f");
  EXPECT_EQ(find_text, "STRA\xE1" "E");
  EXPECT_EQ(match_count, 0);  // not found
  test::press("ctrl+f");
  EXPECT_EQ(find_text, "\x9A" "BER");
  EXPECT_EQ(cur_line, 2);
  EXPECT_EQ(cur_col, 1);
  // The next field shows the capitals; Enter alone searches for them.
  test::start_capturing();
  test::set_script("key n\n" + std::string(test::capture_step) + "key enter\n");
  test::press("ctrl+f");
  EXPECT_EQ(cur_line, 3);
  EXPECT_EQ(cur_col, 5);
  EXPECT_EQ(match_count, 2);
  test::show_capture(0);
  EXPECT_EQ(test::text_at(104, 47, 6, 14), "Find: ");
  EXPECT_EQ(test::text_at(152, 47, 1, 4), "\x9A");  // under the field's cursor, red on yellow
  EXPECT_EQ(test::text_at(160, 47, 3, 14), "BER");
}

TEST(Find, CountsAcrossSearchesUntilTheNotFoundAlert) {
  test::fresh_editor(find_answers(true, "one") + "key enter\n" + find_answers(true, "two") +
                     find_answers(true, "none") + "key enter\n" + find_answers(true, "none") + "key enter\n");
  show_text({"|x", "one two"});
  test::press("ctrl+f");
  test::press("ctrl+f");
  EXPECT_EQ(match_count, 2);
  test::press("ctrl+f");
  EXPECT_EQ(cur_col, 5);  // the failing search left the cursor where it was
  EXPECT_EQ(cur_line, 2);
  test::press("ctrl+f");
  auto alerts = test::events("alert");
  ASSERT_EQ(alerts.size(), 6u);
  expect_alert(alerts[3], not_found(2));
  expect_alert(alerts[5], not_found(0));
  EXPECT_EQ(match_count, 0);
}

TEST(Find, SearchStringLongerThanEveryLine) {
  test::fresh_editor(find_answers(true, std::string(44, 'x')) + "key enter\n");
  show_text({"|" + std::string(30, 'x'), std::string(43, 'x')});
  test::press("ctrl+f");
  EXPECT_FALSE(match_found);
  expect_alert(test::events("alert").back(), not_found(0));
  EXPECT_EQ(find_text.size(), 44u);
}

TEST(Find, EmptySearchStringRingsTheBellOnly) {
  test::fresh_editor(find_answers(true, ""));
  show_text({"ab|c", "def"});
  test::press("ctrl+f");
  EXPECT_FALSE(match_found);
  EXPECT_EQ(test::events("bell").size(), 1u);
  EXPECT_EQ(test::events("alert").size(), 1u);  // the case question
  EXPECT_TRUE(test::events("pointer").empty());
  EXPECT_EQ(cur_col, 3);
}

struct ReplaceCase {
  const char* name;
  std::vector<std::string> before;  // '|' at the cursor
  std::string find, by;
  const char* mode;  // the mode question's key, nullptr for none
  std::vector<std::string> after;
  int32_t count;            // match_count afterwards
  std::string extra = "";   // further script answers (the line-length question)
  bool with_case = true;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class Replace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replace, Cases) {
  const ReplaceCase& c = GetParam();
  test::fresh_editor(replace_answers(c.with_case, c.find, c.by, c.mode) + c.extra + "key enter\n");
  show_text(c.before);
  test::press("ctrl+e");
  EXPECT_EQ(marked_text(), c.after);
  EXPECT_EQ(match_count, c.count);
  EXPECT_TRUE(test::window_matches_redraw());
  for (int32_t n = 1; n <= lines_used; ++n) EXPECT_LE(text_lines.length(n), 79) << "line " << n;
}

const std::string l79 = "ab" + std::string(77, '.');

INSTANTIATE_TEST_SUITE_P(
    Cases, Replace,
    ::testing::Values(
        // The first ab is at the cursor and the third starts right after the x.
        ReplaceCase{"AllPassesOverTheCursorAndTheCharacterAfterIt", {"|ababab", "z"}, "ab", "x", "a",
                    {"abx|ab", "z"}, 0},
        ReplaceCase{"AllOfAByAaEnds", {"|aaa", "a"}, "a", "aa", "a", {"aaaa", "aa|"}, 0},
        ReplaceCase{"AllWithoutCase", {"|x", "Fox fOX", "fox"}, "fox", "cat", "a", {"x", "cat cat", "cat|"}, 0, "",
                    false},
        ReplaceCase{"NextReplacesOnce", {"|x", "fox fox"}, "fox", "cat", "n", {"x", "cat| fox"}, 1},
        ReplaceCase{"NextNotFound", {"|x", "dog"}, "fox", "cat", "n", {"|x", "dog"}, 0},
        ReplaceCase{"CancelChangesNothing", {"|x", "fox"}, "fox", "cat", "c", {"|x", "fox"}, 0},
        ReplaceCase{"ByNothingEmptiesTheLine", {"|x", "fox", "y"}, "fox", "", "n", {"x", "|", "y"}, 1},
        // An empty search string: the replacement goes in at the cursor, uncounted.
        ReplaceCase{"EmptySearchInsertsAtTheCursor", {"ab|cd", "z"}, "", "xyz", nullptr, {"abxyz|cd", "z"}, 0},
        ReplaceCase{"EmptySearchAndReplacement", {"ab|cd", "z"}, "", "", nullptr, {"ab|cd", "z"}, 0},
        // The line would reach 80 characters: OK keeps 79, Abort skips the occurrence.
        ReplaceCase{"LineLengthOk", {"|x", l79}, "ab", "abc", "n", {"x", "abc|" + std::string(76, '.')}, 1, "key o\n"},
        ReplaceCase{"LineLengthAbort", {"|x", l79}, "ab", "abc", "n", {"x", "|" + l79}, 1, "key a\n"},
        ReplaceCase{"LineLengthOkInAll", {"|x", l79, "ab"}, "ab", "abc", "a", {"x", "abc" + std::string(76, '.'), "abc|"},
                    0, "key o\n"},
        ReplaceCase{"LineLengthAbortInAllGoesOn", {"|x", l79, "ab"}, "ab", "abc", "a", {"x", l79, "abc|"}, 0,
                    "key a\n"},
        ReplaceCase{"LineLengthOkAtTheEnd", {"|x", std::string(77, '.') + "ab"}, "ab", "abcdef", "n",
                    {"x", std::string(77, '.') + "a|b"}, 1, "key o\n"},
        ReplaceCase{"EmptySearchMakingTheLineTooLong", {"|" + l79, "z"}, "", "xy", nullptr, {"xy|" + l79.substr(0, 77), "z"},
                    0, "key o\n"}),
    test::case_name<ReplaceCase>);

TEST(Replace, AllReportsTheCountWithWhatWasThere) {
  test::fresh_editor(find_answers(true, "a") + replace_answers(true, "ab", "x", "a") + "key enter\n");
  show_text({"|a", "ababab", "ab"});
  test::press("ctrl+f");  // one match before
  test::press("ctrl+e");
  auto alerts = test::events("alert");
  expect_alert(alerts[1], case_question);
  expect_alert(alerts[2], mode_question);
  expect_alert(alerts.back(), not_found(3));
  // Find put the cursor on the first ab, which All passes over.
  EXPECT_EQ(test::text(), (std::vector<std::string>{"a", "abxab", "x"}));
  // Three attention signals (case, two fields) and the mode question's.
  EXPECT_EQ(test::events("tone").size(), 6u + 12u);
}

// The first cur_col - 1 characters of a shorter line are the whole line: the
// replacement goes on at its end, and the cursor moves on by its length.
TEST(Replace, EmptySearchWithTheCursorPastTheLineEnd) {
  test::fresh_editor(replace_answers(true, "", "xyz", nullptr));
  show_text({"ab", "z"});
  cur_col = 6;
  test::press("ctrl+e");
  EXPECT_EQ(test::text(), (std::vector<std::string>{"abxyz", "z"}));
  EXPECT_EQ(cur_col, 9);
}

TEST(Replace, LineLengthQuestionAfterTheBell) {
  test::fresh_editor(replace_answers(true, "ab", "abc", "n") + "key enter\n");
  show_text({"|x", l79});
  test::press("ctrl+e");
  const auto& log = test::log_lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_NE(log[log.size() - 2].find("\"bell\""), std::string::npos);
  expect_alert(test::events("alert").back(), length_question);
  EXPECT_EQ(test::text()[1], l79);  // Enter: Abort, the default
}

// The busy pointer for the whole of All, the arrow under the line-length
// question and once it is done.
TEST(Replace, AllShowsTheBusyPointerButUnderTheQuestion) {
  test::fresh_editor(replace_answers(true, "ab", "abc", "a") + "key o\nkey enter\n");
  show_text({"|x", l79, "ab ab"});
  test::press("ctrl+e");
  std::vector<int> shapes;
  for (const auto& event : test::events("pointer")) shapes.push_back(event["shape"]);
  EXPECT_EQ(shapes, (std::vector<int>{2, 0, 2, 0}));
  EXPECT_EQ(test::text(), (std::vector<std::string>{"x", "abc" + std::string(76, '.'), "abc abc"}));
  expect_alert(test::events("alert").back(), not_found(3));
}

// All draws only the steps a host can show; what is on the screen at the end,
// and under each question, is what drawing every step gives. The texts end
// with an occurrence on a line of its own, which "" leaves empty (the
// cursor-line redraw shows the end-of-line marker there, the full one not).
void expect_all_drawn_as_every_step(const std::string& by, bool question) {
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) lines.push_back(i % 7 == 3 ? "xx fox" : i % 5 == 0 ? "fox" : "dog and fox");
  lines[150] = "fox" + std::string(76, '.');
  lines[299] = "fox";
  auto run = [&](bool every_step) {
    std::string script = replace_answers(true, "fox", by, "a");
    if (question) script += std::string(test::capture_step) + "key a\n";  // Abort
    test::fresh_editor(script + test::capture_step + "key enter\n");
    test::start_capturing();
    block_marked = true;
    block_begin = 40;
    block_end = 260;
    show_text(lines);
    if (every_step) {
      ask_find_text();
      replace_text = input_line("Replace: ", replace_text, 44);
      show_alert(Sound::attention, 2, "||Replace All or Next?    ", 1, "_All|_Next|_Cancel");
      for (find_next(); match_found; find_next()) replace_match();
    } else {
      test::press("ctrl+e");
    }
    // The text window at the end (the command's ending draws the status line too).
    auto window = test::screen_pixels();
    window.erase(window.begin(), window.begin() + 2 * 16 * platform::screen_width);
    auto shots = test::captures();
    shots.push_back(window);
    return shots;
  };
  const auto every = run(true);
  const auto every_text = test::text();
  const auto shown = run(false);
  EXPECT_EQ(test::text(), every_text);
  EXPECT_EQ(every_text[150], question ? lines[150] : std::string(76, '.'));
  EXPECT_EQ(every_text[298], "dog and " + by);
  ASSERT_EQ(shown.size(), every.size());
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(shown[i] == every[i]) << (i + 1 < shown.size() ? "under question " : "at the end ") << i;
}

TEST(Replace, AllDrawsWhatEveryStepWouldDraw) {
  expect_all_drawn_as_every_step("wolf", true);
  expect_all_drawn_as_every_step("", false);
}

}  // namespace
}  // namespace vellux
