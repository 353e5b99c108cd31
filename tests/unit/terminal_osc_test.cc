// The title and clipboard commands of the terminal host.
#include <gtest/gtest.h>

#include "platform/codepage.hh"
#include "platform/hosts/terminal/osc.hh"

namespace vellux::platform {
namespace {

TEST(TerminalOsc, TitleLeavesOutEveryControlCharacter) {
  EXPECT_EQ(title_sequence("VELLUX v4.0 - a.txt"), "\x1b]2;VELLUX v4.0 - a.txt\x07");
  // A file name that tries to end the command and send its own sequence.
  EXPECT_EQ(title_sequence("x\x07\x1b]52;c;AAAA\x07\x1b[2J.txt"), "\x1b]2;x]52;c;AAAA[2J.txt\x07");
  EXPECT_EQ(title_sequence("\xc2\x9b" "1m \xc3\xbc" "ber"), "\x1b]2;1m \xc3\xbc" "ber\x07");  // C1 CSI left out, ü kept
}

TEST(TerminalOsc, ClipboardIsBase64) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"line\n", "bGluZQo="}};
  for (auto [text, coded] : cases) {
    EXPECT_EQ(base64(text), coded) << text;
    EXPECT_EQ(from_base64(coded), text) << coded;
  }
  // Both selections, one command each.
  EXPECT_EQ(clipboard_sequence("hi\n"), "\x1b]52;c;aGkK\x07\x1b]52;p;aGkK\x07");
  EXPECT_EQ(clipboard_query('p'), "\x1b]52;p;?\x07");
}

TEST(TerminalOsc, Base64FromTerminalsWithoutPaddingOrWithLineBreaks) {
  EXPECT_EQ(from_base64("Zm9vYg"), "foob");
  EXPECT_EQ(from_base64("Zm9v\r\nYmFy"), "foobar");
  EXPECT_EQ(from_base64("w6k="), "\xc3\xa9");
  const std::string all = [] {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
  }();
  EXPECT_EQ(from_base64(base64(all)), all);
}

// What goes to standard error (file names) is made safe byte by byte: the
// controls are shown as \xNN, characters of UTF-8 are kept.
TEST(TerminalSafe, ControlBytesAreShownAndCharactersKept) {
  const std::pair<std::string, std::string> cases[] = {
      {"letter.txt", "letter.txt"},
      {"\x1b]52;c;SGk=\x07.txt", "\\x1B]52;c;SGk=\\x07.txt"},  // OSC 52
      {"a\nb\rc\x7f", "a\\x0Ab\\x0Dc\\x7F"},
      {"\xc3\xbc" "ber \xe2\x82\xac", "\xc3\xbc" "ber \xe2\x82\xac"},  // ü, €
      {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},                                // C1 CSI as UTF-8
      {"\x9b" "2J", "\\x9B2J"},                                         // C1 CSI as a byte
      {"\xc0\x9b\xe0\x80\x9b", "\\xC0\\x9B\\xE0\\x80\\x9B"},              // overlong forms
      {"\xed\xa0\x80 \xc3", "\\xED\\xA0\\x80 \\xC3"},                     // a surrogate, a cut character
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(terminal_safe(bytes), shown) << shown;
}

}  // namespace
}  // namespace vellux::platform
