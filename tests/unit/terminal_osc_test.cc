// The title and clipboard commands of the terminal host.
#include <gtest/gtest.h>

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
  for (auto [text, coded] : cases) EXPECT_EQ(base64(text), coded) << text;
  EXPECT_EQ(clipboard_sequence("hi\n"), "\x1b]52;c;aGkK\x07");
}

}  // namespace
}  // namespace vellux::platform
