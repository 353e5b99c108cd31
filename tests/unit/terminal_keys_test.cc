// The terminal's byte sequences decoded into BIOS key codes and mouse reports.
#include <gtest/gtest.h>

#include <string>

#include "platform/hosts/terminal/keys.hh"
#include "platform/input.hh"

namespace vellux::platform {
namespace {

// Feeds byte strings to decode_terminal_input and checks the one item found at their start: its
// status, its kind, the bytes it took and its values. A partial status asks for more bytes,
// no_match is for bytes that form no character, and a complete item may still be of kind ignored.
// Key tests put their expectations in a KeyRow and pass it to expect_key; the others read Decoded
// directly. Setting at_end in the options tells the decoder that nothing more is coming, which
// changes the result for unfinished input.
struct KeyRow {
  // Read as a C string, so a row cannot hold a NUL byte; that byte has its own check after the
  // table.
  const char* bytes;
  // The scan code is in the high byte and the character in the low one: "a" is 0x1E61, scan code
  // 0x1E and character 0x61. Keys without a character have 0 in the low byte.
  int code;       // the BIOS code
  // Set only where bytes must be left over: "ab" has 1, because the "b" belongs to the next call.
  size_t length;  // bytes taken; 0: all of them
};

// ASSERT_EQ returns from this helper, not from the test that called it, so a row that fails to
// decode does not keep the later rows from being checked.
void expect_key(const KeyRow& row, const DecodeOptions& options) {
  const std::string bytes = row.bytes;
  Decoded d = decode_terminal_input(bytes, options);
  ASSERT_EQ(d.status, DecodeStatus::complete) << testing::PrintToString(bytes);
  EXPECT_EQ(d.length, row.length ? row.length : bytes.size()) << testing::PrintToString(bytes);
  EXPECT_EQ(d.input.kind, TerminalInput::key) << testing::PrintToString(bytes);
  // gtest prints the two integers in decimal; the hex in the message lets the result be compared
  // with the table.
  EXPECT_EQ(d.input.code, row.code) << testing::PrintToString(bytes) << std::hex << " gave 0x" << d.input.code;
}

TEST(TerminalKeys, SequencesGiveTheirBiosCodes) {
  // A modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64, Num Lock
  // 128. So 5 is Ctrl, 131 is Alt with Num Lock and 69 is Ctrl with Caps Lock. Literals such as
  // "\x1b" "a" are split because a hex escape takes in all the hex digits that follow it.
  const KeyRow rows[] = {
      // Plain characters and control bytes.
      {"a", 0x1E61}, {"A", 0x1E41}, {"!", 0x0221}, {" ", 0x3920}, {"~", 0x297E},
      {"\r", 0x1C0D}, {"\n", 0x1C0A}, {"\t", 0x0F09}, {"\x7f", 0x0E08}, {"\x08", 0x0E7F},
      {"\x12", 0x1312}, {"\x17", 0x1117}, {"\x03", 0x2E03}, {"\x11", 0x1011}, {"\x13", 0x1F13},
      {"\x1c", 0x2B1C},
      // Code page 437 characters typed as UTF-8: scan code 0.
      {"\xc3\xa9", 0x0082}, {"\xc2\xa3", 0x009C}, {"\xe2\x96\x91", 0x00B0},
      // Several keys in a row: one at a time.
      {"ab", 0x1E61, 1}, {"\x1b[Ax", 0x4800, 3},
      // Cursor keys, with and without modifiers, CSI and SS3.
      {"\x1b[A", 0x4800}, {"\x1bOB", 0x5000}, {"\x1b[C", 0x4D00}, {"\x1b[D", 0x4B00},
      {"\x1b[1;5D", 0x7300}, {"\x1b[1;5C", 0x7400}, {"\x1b[1;5A", 0x8D00}, {"\x1b[1;3B", 0xA000},
      {"\x1b[1;2A", 0x4800},
      {"\x1b[H", 0x4700}, {"\x1b[F", 0x4F00}, {"\x1bOH", 0x4700}, {"\x1bOF", 0x4F00},
      {"\x1b[1~", 0x4700}, {"\x1b[4~", 0x4F00}, {"\x1b[7~", 0x4700}, {"\x1b[8~", 0x4F00},
      {"\x1b[1;5H", 0x7700}, {"\x1b[1;5F", 0x7500}, {"\x1b[7^", 0x7700}, {"\x1b[8^", 0x7500},
      {"\x1b[5~", 0x4900}, {"\x1b[6~", 0x5100}, {"\x1b[5;5~", 0x8400}, {"\x1b[6;5~", 0x7600},
      {"\x1b[5^", 0x8400}, {"\x1b[6^", 0x7600}, {"\x1b[2~", 0x5200}, {"\x1b[3~", 0x5300},
      {"\x1bOa", 0x8D00}, {"\x1b[E", 0x4C00}, {"\x1bOE", 0x4C00},
      // Function keys: SS3, CSI letters, CSI numbers, the Linux console.
      {"\x1bOP", 0x3B00}, {"\x1bOQ", 0x3C00}, {"\x1bOR", 0x3D00}, {"\x1bOS", 0x3E00},
      {"\x1b[1;5P", 0x5E00}, {"\x1b[1;3P", 0x6800}, {"\x1b[1;5R", 0x6000}, {"\x1b[1;3S", 0x6B00},
      {"\x1bO5P", 0x5E00}, {"\x1b[11~", 0x3B00}, {"\x1b[13~", 0x3D00}, {"\x1b[13;5~", 0x6000},
      {"\x1b[15~", 0x3F00}, {"\x1b[17~", 0x4000}, {"\x1b[18~", 0x4100}, {"\x1b[19~", 0x4200},
      {"\x1b[20~", 0x4300}, {"\x1b[21~", 0x4400}, {"\x1b[15;5~", 0x6200}, {"\x1b[21;5~", 0x6700},
      {"\x1b[15;3~", 0x6C00}, {"\x1b[21;3~", 0x7100}, {"\x1b[17;2~", 0x5900}, {"\x1b[23~", 0x8500},
      {"\x1b[[A", 0x3B00}, {"\x1b[[E", 0x3F00}, {"\x1b[11^", 0x5E00},
      // Shift+Tab, Alt as an Esc prefix, Alt with a sequence (rxvt).
      {"\x1b[Z", 0x0F00}, {"\x1b\t", 0x0F00}, {"\x1bx", 0x2D00}, {"\x1bX", 0x2D00}, {"\x1b" "1", 0x7800},
      {"\x1b\x7f", 0x0E00}, {"\x1b\r", 0x1C00}, {"\x1b\x1a", 0x2C00}, {"\x1b\x18", 0x2D00},
      {"\x1b\x1b[A", 0x9800}, {"\x1b\x1bOP", 0x6800}, {"\x1b\x1b" "a", 0x011B, 1},
      // modifyOtherKeys: CSI 27;m;code~.
      {"\x1b[27;5;127~", 0x0E7F}, {"\x1b[27;5;8~", 0x0E7F}, {"\x1b[27;2;9~", 0x0F00},
      {"\x1b[27;5;9~", 0x9400}, {"\x1b[27;5;13~", 0x1C0A}, {"\x1b[27;3;97~", 0x1E00},
      {"\x1b[27;6;65~", 0x1E01}, {"\x1b[27;5;104~", 0x2308}, {"\x1b[27;2;33~", 0x0221},
      // The kitty keyboard protocol: CSI code;m u, Num Lock and Caps Lock ignored.
      {"\x1b[127;5u", 0x0E7F}, {"\x1b[9;2u", 0x0F00}, {"\x1b[27u", 0x011B}, {"\x1b[97;3u", 0x1E00},
      {"\x1b[97;5u", 0x1E01}, {"\x1b[119;5u", 0x1117}, {"\x1b[104;5u", 0x2308},
      {"\x1b[97;131u", 0x1E00}, {"\x1b[97;69u", 0x1E01}, {"\x1b[13;5u", 0x1C0A},
      {"\x1b[1;5P", 0x5E00}, {"\x1b[97:65;4u", 0x1E00}, {"\x1b[1092::97;3u", 0x1E00},
      {"\x1b[97;5:2u", 0x1E01}, {"\x1b[57399u", 0x5230}, {"\x1b[57425u", 0x5200},
      {"\x1b[57414u", 0x1C0D}, {"\x1b[57417;5u", 0x7300}, {"\x1b[57427u", 0x4C00},
      {"\x1b[120;3u", 0x2D00}, {"\x1b[3;5~", 0x9300},
  };
  for (const KeyRow& row : rows) expect_key(row, DecodeOptions{});
  // The explicit length keeps the NUL in the input; made from a plain C string, the view would be
  // empty.
  Decoded nul = decode_terminal_input(std::string_view("\0", 1), DecodeOptions{});
  EXPECT_EQ(nul.input.code, 0x0300);  // Ctrl+2 (Ctrl+@)
}

// With backspace set to 0x08 the two bytes change places: 0x08 gives 0x0E08 and 0x7F gives 0x0E7F,
// the reverse of what the default options give in the table. The Alt form follows the erasing byte
// too.
TEST(TerminalKeys, TheErasingByteIsBackspaceAndTheOtherCtrlBackspace) {
  DecodeOptions h;
  h.backspace = 0x08;
  expect_key({"\x08", 0x0E08}, h);
  expect_key({"\x7f", 0x0E7F}, h);
  expect_key({"\x1b\x08", 0x0E00}, h);
}

TEST(TerminalKeys, UnfinishedSequencesWaitForMore) {
  // Each row is the start of something longer. A lone Esc may be the key or the start of a
  // sequence, "\x1b[M !" has two of the three bytes an old mouse report needs, and "\xe2\x96" is
  // two bytes of a three-byte character.
  const char* rows[] = {"\x1b",         "\x1b[",       "\x1b[1",  "\x1b[1;",   "\x1b[1;5",
                        "\x1b[27;5;12", "\x1bO",       "\x1b[<0", "\x1b[<0;1", "\x1b[M",
                        "\x1b[M !",     "\x1b\x1b",    "\x1b\x1b[", "\xc3",    "\xe2\x96",
                        "\x1b[[",       "\x1b[<64;10;"};
  for (const char* bytes : rows) {
    Decoded d = decode_terminal_input(bytes, DecodeOptions{});
    EXPECT_EQ(d.status, DecodeStatus::partial) << testing::PrintToString(std::string(bytes));
  }
}

TEST(TerminalKeys, WhenNothingMoreComesAnUnfinishedSequenceEnds) {
  DecodeOptions end;
  end.at_end = true;
  expect_key({"\x1b", 0x011B}, end);
  // Only the first Esc is taken; the second stays in the input for the next call.
  expect_key({"\x1b\x1b", 0x011B, 1}, end);
  expect_key({"\x1b[", 0x1A00}, end);  // Alt+[
  expect_key({"\x1bO", 0x1800}, end);  // Alt+O
  // Past the introducer these can no longer be an Alt key. They are taken whole, so that the
  // digits left in them are not read as typed characters.
  for (const char* bytes : {"\x1b[1;5", "\x1b[<0;1", "\x1b[M !"}) {
    Decoded d = decode_terminal_input(bytes, end);
    ASSERT_EQ(d.status, DecodeStatus::complete);
    EXPECT_EQ(d.input.kind, TerminalInput::ignored);
    EXPECT_EQ(d.length, std::string(bytes).size());
  }
  // A cut character is no_match, not an ignored item as a cut escape sequence is.
  EXPECT_EQ(decode_terminal_input("\xc3", end).status, DecodeStatus::no_match);
}

TEST(TerminalKeys, ASequenceCutShortByAnotherIsDropped) {
  // The sequence ends where the next Esc or control byte begins.
  for (const auto& [bytes, length] : {std::pair{"\x1b[1;\x1b[A", 4}, {"\x1b[27;5\r", 6}, {"\x1b[<0;1\x18", 6}}) {
    // In the first row "\x1b[1;" is dropped, 4 bytes, and the "\x1b[A" after it is left to be read
    // as the cursor key. In the second the carriage return survives in the same way.
    Decoded d = decode_terminal_input(bytes, DecodeOptions{});
    ASSERT_EQ(d.status, DecodeStatus::complete) << bytes;
    EXPECT_EQ(d.input.kind, TerminalInput::ignored);
    // The lengths in the list are deduced as int, hence the cast for a comparison with size_t.
    EXPECT_EQ(d.length, static_cast<size_t>(length));
  }
  // An endless run of parameters is given up.
  Decoded d = decode_terminal_input("\x1b[" + std::string(100, '1'), DecodeOptions{});
  // Complete although at_end is not set: waiting for a final byte would hold up all later input.
  // The input has 102 bytes, so the bound of 100 means that the decoder gave up before its end;
  // the exact point is left open.
  ASSERT_EQ(d.status, DecodeStatus::complete);
  EXPECT_EQ(d.input.kind, TerminalInput::ignored);
  EXPECT_LE(d.length, 100u);
}

TEST(TerminalKeys, UnknownAndMeaninglessInputIsSkipped) {
  // Some rows differ little from real keys. "\x1b[1;5R" is Ctrl+F3, but "\x1b[12;40R" has the form
  // of a cursor position report; event type 3 after the colon is a key release, while type 2, a
  // repeat, still gives the key.
  for (const char* bytes : {"\x1b[I", "\x1b[O", "\x1b[200~", "\x1b[99~", "\x1b[>1;2c", "\x1b[12;40R",
                            "\x1b[57441u", "\x1b[97;5:3u", "\x1b[1;5:3A", "\x1b[27;5;49~", "\x1b\xc3\xa9"}) {
    Decoded d = decode_terminal_input(bytes, DecodeOptions{});
    ASSERT_EQ(d.status, DecodeStatus::complete) << testing::PrintToString(std::string(bytes));
    EXPECT_EQ(d.input.kind, TerminalInput::ignored) << testing::PrintToString(std::string(bytes));
    // The whole sequence must go, or its tail would come out as typed characters.
    EXPECT_EQ(d.length, std::string(bytes).size());
  }
  // A continuation byte with no lead, a byte UTF-8 never uses, a lead byte followed by "(", and an
  // overlong form of NUL.
  for (const char* bytes : {"\x80", "\xff", "\xc3(", "\xc0\x80"})
    EXPECT_EQ(decode_terminal_input(bytes, DecodeOptions{}).status, DecodeStatus::no_match)
        << testing::PrintToString(std::string(bytes));
}

// Ctrl+Z is recognised as the control byte and in both protocols that spell it out, 122 being "z"
// and 5 Ctrl. With Alt, as "\x1b\x1a", it stays an ordinary key.
TEST(TerminalKeys, CtrlZAsksForTheShell) {
  for (const char* bytes : {"\x1a", "\x1b[122;5u", "\x1b[27;5;122~"}) {
    Decoded d = decode_terminal_input(bytes, DecodeOptions{});
    ASSERT_EQ(d.status, DecodeStatus::complete);
    EXPECT_EQ(d.input.kind, TerminalInput::suspend) << testing::PrintToString(std::string(bytes));
  }
}

TEST(TerminalKeys, MouseReports) {
  struct Row {
    const char* bytes;
    // The button number is passed on undivided, with its modifier and motion bits: 32 is motion
    // with button 0, and 20 is 4 + 16, Shift and Ctrl. In the old three-byte form each value has
    // 32 added, so " !\"" is button 0 at 1, 2.
    int button, x, y;
    // In the "<" form the final letter decides, "m" for a release. The old form has no such letter
    // and uses button 3, yet 35 (32 + 3) with a final "M" is motion and no release.
    bool release;
  };
  const Row rows[] = {
      {"\x1b[<0;12;3M", 0, 12, 3, false},   {"\x1b[<0;12;3m", 0, 12, 3, true},
      {"\x1b[<2;80;30M", 2, 80, 30, false}, {"\x1b[<32;13;3M", 32, 13, 3, false},
      {"\x1b[<20;1;1M", 20, 1, 1, false},   {"\x1b[<35;5;6M", 35, 5, 6, false},
      {"\x1b[<0;1200;478M", 0, 1200, 478, false},
      {"\x1b[M !\"", 0, 1, 2, false},       {"\x1b[M#!\"", 3, 1, 2, true},
  };
  for (const Row& row : rows) {
    Decoded d = decode_terminal_input(row.bytes, DecodeOptions{});
    ASSERT_EQ(d.status, DecodeStatus::complete) << testing::PrintToString(std::string(row.bytes));
    EXPECT_EQ(d.length, std::string(row.bytes).size());
    ASSERT_EQ(d.input.kind, TerminalInput::mouse);
    EXPECT_EQ(d.input.button, row.button);
    EXPECT_EQ(d.input.x, row.x);
    EXPECT_EQ(d.input.y, row.y);
    EXPECT_EQ(d.input.release, row.release);
  }
  // The argument is made of the modifier bits of a button number: 4 Shift, 8 Alt, 16 Ctrl.
  EXPECT_EQ(mouse_shift_flags(4), flag_left_shift);
  EXPECT_EQ(mouse_shift_flags(8 | 16), flag_alt | flag_ctrl);
}

TEST(TerminalKeys, AnswersToTheQueries) {
  // The "?" sets this answer apart from the kitty key sequences, which also end in "u".
  Decoded d = decode_terminal_input("\x1b[?1u", DecodeOptions{});
  EXPECT_EQ(d.input.kind, TerminalInput::kitty_flags);
  EXPECT_EQ(d.input.code, 1);
  d = decode_terminal_input("\x1b[?1016;2$y", DecodeOptions{});
  EXPECT_EQ(d.input.kind, TerminalInput::mode_report);
  EXPECT_EQ(d.input.code, 1016);
  EXPECT_EQ(d.input.value, 2);
  d = decode_terminal_input("\x1b[6;20;10t", DecodeOptions{});
  EXPECT_EQ(d.input.kind, TerminalInput::cell_pixels);
  // The report names the height before the width, so 20 goes to y and 10 to x.
  EXPECT_EQ(d.input.x, 10);
  EXPECT_EQ(d.input.y, 20);
  d = decode_terminal_input("\x1b[?62;22c", DecodeOptions{});
  EXPECT_EQ(d.input.kind, TerminalInput::attributes);
  EXPECT_EQ(d.length, 9u);
}

TEST(TerminalKeys, PaletteAnswersAndOtherOperatingSystemCommands) {
  struct Row {
    const char* bytes;
    // Expected in input.code and input.value. Components of any width are brought to 8 bits:
    // "cdcd" becomes CD, and a single "8" becomes 88.
    int index, rgb;
    TerminalInput::Kind kind = TerminalInput::palette_colour;
  } rows[] = {
      {"\x1b]4;1;rgb:cdcd/0000/0000\x1b\\", 1, 0xCD0000},  // four digits, ST
      {"\x1b]4;12;rgb:ff/55/55\a", 12, 0xFF5555},          // two digits, BEL
      {"\x1b]4;3;rgb:f/8/0\a", 3, 0xFF8800},               // one digit
      {"\x1b]10;rgb:ffff/ffff/ffff\x1b\\", 10, 0xFFFFFF, TerminalInput::default_colour},  // the default colours
      {"\x1b]11;rgb:00/00/aa\a", 11, 0x0000AA, TerminalInput::default_colour},
  };
  for (const Row& r : rows) {
    const std::string bytes = r.bytes;
    // The extra "x" shows that the decoder stops at the terminator and not at the end of the
    // input.
    Decoded d = decode_terminal_input(bytes + "x", DecodeOptions{});
    ASSERT_EQ(d.status, DecodeStatus::complete) << bytes;
    EXPECT_EQ(d.length, bytes.size()) << bytes;
    EXPECT_EQ(d.input.kind, r.kind) << bytes;
    EXPECT_EQ(d.input.code, r.index) << bytes;
    EXPECT_EQ(d.input.value, r.rgb) << bytes;
    // Cut anywhere, it waits for the rest.
    for (size_t n = 2; n < bytes.size(); ++n)
      EXPECT_EQ(decode_terminal_input(bytes.substr(0, n), DecodeOptions{}).status, DecodeStatus::partial) << n;
  }
  // Another command's answer means nothing, and is no key.
  Decoded d = decode_terminal_input("\x1b]12;rgb:ffff/ffff/ffff\x1b\\", DecodeOptions{});
  EXPECT_EQ(d.input.kind, TerminalInput::ignored);
  // All of it is taken, the two-byte terminator included: 5 bytes up to the semicolon, 18 of
  // colour and 2 of ST.
  EXPECT_EQ(d.length, 25u);
  // Alt+] typed alone is still that key once nothing more comes.
  DecodeOptions at_end;
  at_end.at_end = true;
  // Without at_end the same two bytes are partial, as the cuts in the loop above show for n = 2.
  d = decode_terminal_input("\x1b]", at_end);
  EXPECT_EQ(d.input.kind, TerminalInput::key);
  EXPECT_EQ(d.length, 2u);
}

// The answers to the clipboard questions (OSC 52) of any length, with the
// selection they name; Ctrl+Shift+V where the terminal tells it from Ctrl+V.
TEST(TerminalKeys, ClipboardAnswersAndThePasteKey) {
  struct Row {
    std::string bytes;
    // The letter of the selection, or 0 when the answer names none.
    int selection;
    // Still in base64; the decoder hands it on as it came.
    std::string text;
  } rows[] = {
      {"\x1b]52;p;aGk=\a", 'p', "aGk="},
      {"\x1b]52;c;aGk=\x1b\\", 'c', "aGk="},
      {"\x1b]52;;aGk=\x1b\\", 0, "aGk="},  // tmux names none
      {"\x1b]52;p;\a", 'p', ""},           // an empty selection
      {"\x1b]52;c;" + std::string(100000, 'A') + "\a", 'c', std::string(100000, 'A')},
  };
  for (const Row& r : rows) {
    // A named string, because a temporary would be gone before d.input.text is compared.
    const std::string input = r.bytes + "x";  // the text is a view into it
    Decoded d = decode_terminal_input(input, DecodeOptions{});
    ASSERT_EQ(d.status, DecodeStatus::complete) << r.bytes.substr(0, 20);
    EXPECT_EQ(d.length, r.bytes.size());
    EXPECT_EQ(d.input.kind, TerminalInput::clipboard_text);
    EXPECT_EQ(d.input.code, r.selection);
    EXPECT_EQ(d.input.text, r.text);
    EXPECT_EQ(d.input.value, 0);
    // Cuts after the introducer, after "52;", at the start of the text, and one byte short of the
    // end. For the row ending in ST the last cut leaves a bare Esc, which must not yet count as
    // the start of another sequence.
    for (size_t n : {size_t{2}, size_t{5}, size_t{7}, r.bytes.size() - 1})
      EXPECT_EQ(decode_terminal_input(r.bytes.substr(0, n), DecodeOptions{}).status, DecodeStatus::partial) << n;
  }
  // One that never ends is dropped when nothing more comes; one cut short by
  // another sequence is dropped up to it; one too long to take says so.
  DecodeOptions at_end;
  at_end.at_end = true;
  Decoded d = decode_terminal_input("\x1b]52;c;aGk", at_end);
  EXPECT_EQ(d.input.kind, TerminalInput::ignored);
  EXPECT_EQ(d.length, 10u);
  // Here the Esc is followed by "[" and not by a backslash, so the answer ends without at_end, and
  // the cursor key stays in the input.
  d = decode_terminal_input("\x1b]52;c;aGk\x1b[A", DecodeOptions{});
  EXPECT_EQ(d.input.kind, TerminalInput::ignored);
  EXPECT_EQ(d.length, 10u);
  // The 7 bytes of prefix make this longer than the limit, and it has no terminator. It is
  // reported at once with value 1, where a whole answer has 0, and exactly the limit is taken,
  // leaving the last 7 bytes.
  const std::string too_long = "\x1b]52;c;" + std::string(longest_clipboard_answer, 'A');
  d = decode_terminal_input(too_long, DecodeOptions{});
  EXPECT_EQ(d.status, DecodeStatus::complete);
  EXPECT_EQ(d.input.kind, TerminalInput::clipboard_text);
  EXPECT_EQ(d.input.value, 1);
  EXPECT_EQ(d.length, longest_clipboard_answer);

  // Modifier 6 is 1 + Shift 1 + Ctrl 4. The letter may come as 118, "v", or as 86, "V".
  for (const char* paste : {"\x1b[118;6u", "\x1b[27;6;86~", "\x1b[27;6;118~"}) {
    d = decode_terminal_input(paste, DecodeOptions{});
    // The message starts past the Esc, so that a failure does not send a live sequence to the
    // terminal.
    EXPECT_EQ(d.input.kind, TerminalInput::paste_request) << paste + 1;
  }
  d = decode_terminal_input("\x1b[118;5u", DecodeOptions{});  // Ctrl+V is a key
  EXPECT_EQ(d.input.kind, TerminalInput::key);
}

}  // namespace
}  // namespace vellux::platform
