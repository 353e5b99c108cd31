// The terminal host on a real pseudo-terminal: what it sends to the terminal
// and how the bytes the terminal sends reach the editor.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/host.hh"
#include "platform/hosts/terminal/host.hh"
#include "platform/input_feed.hh"
#include "platform/screen.hh"

namespace vellux::platform {
namespace {

class TerminalHostOnPty : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    winsize size{30, 80, 640, 480};
    ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
    reset_input();
    set_video_mode(mode_graphics);
    std::string error;
    std::unique_ptr<Host> terminal = make_terminal_host_on(slave_, slave_, error);
    ASSERT_TRUE(terminal) << error;
    set_host(std::move(terminal));
  }

  void TearDown() override {
    set_host(nullptr);
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  // Everything the host has written to the terminal since the last call.
  std::string output() {
    std::string out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) return out;
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return out;
      out.append(buffer, static_cast<size_t>(n));
    }
  }

  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // The next key, read as the event loop does (keys, then the mouse); 0
  // when none comes within two seconds.
  int next_key() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
      if (int key = read_key_nowait()) return key;
      read_mouse();
    }
    return 0;
  }

  termios settings() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  int master_ = -1, slave_ = -1;
};

bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

TEST_F(TerminalHostOnPty, TakesTheTerminalAndGivesItBackAsItWas) {
  const std::string start = output();
  for (const char* mode : {"\x1b[?1049h", "\x1b[?25l", "\x1b[?1003h", "\x1b[?1006h", "\x1b[>4;1m", "\x1b[>1s"})
    EXPECT_TRUE(has(start, mode)) << testing::PrintToString(std::string(mode));
  EXPECT_TRUE(has(start, "\x1b[?u"));  // is the kitty keyboard protocol there?
  EXPECT_TRUE(has(start, "\x1b[c"));
  EXPECT_FALSE(settings().c_lflag & (ICANON | ECHO | ISIG));

  set_host(nullptr);
  const std::string end = output();
  for (const char* mode : {"\x1b[?1049l", "\x1b[?25h", "\x1b[?1003l", "\x1b[?1006l", "\x1b[>4;0m", "\x1b[?7h"})
    EXPECT_TRUE(has(end, mode)) << testing::PrintToString(std::string(mode));
  EXPECT_TRUE(settings().c_lflag & ICANON);
  EXPECT_TRUE(settings().c_lflag & ECHO);
}

TEST_F(TerminalHostOnPty, KeysArriveAsBiosCodesAndALoneEscAfterItsPause) {
  type("a\x1b[1;5P\x1b[127;5u\x1bx");
  EXPECT_EQ(next_key(), 0x1E61);
  EXPECT_EQ(next_key(), 0x5E00);  // Ctrl+F1
  EXPECT_EQ(next_key(), 0x0E7F);  // Ctrl+Backspace
  EXPECT_EQ(next_key(), 0x2D00);  // Alt+X
  type("\x1b");
  EXPECT_EQ(next_key(), 0x011B);
  type("\x1b[A");
  EXPECT_EQ(next_key(), 0x4800);
  EXPECT_EQ(read_key_nowait(), 0);
}

TEST_F(TerminalHostOnPty, ALongPasteIsNotCutOff) {
  type(std::string(300, 'x') + "!");
  for (int i = 0; i < 300; ++i) ASSERT_EQ(next_key(), 0x2D78) << i;
  EXPECT_EQ(next_key(), 0x0221);
}

TEST_F(TerminalHostOnPty, AQuickClickIsSeenWithItsModifier) {
  type("\x1b[<16;11;4M\x1b[<16;11;4m");  // Ctrl + left button at column 11, row 4
  MouseReading press = read_mouse();
  for (int i = 0; i < 100 && !press.buttons; ++i) press = read_mouse();
  EXPECT_EQ(press.buttons, 1);
  EXPECT_EQ(press.x, 84);
  EXPECT_EQ(press.y, 56);
  EXPECT_TRUE(press.shift & flag_ctrl);
  EXPECT_EQ(read_mouse().buttons, 0);
  // A drag that arrives all at once: it starts where the button went down
  // and ends where it was let go.
  type("\x1b[<0;2;5M\x1b[<32;20;7M\x1b[<32;30;9M\x1b[<0;30;9m");
  MouseReading r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 12);
  EXPECT_EQ(r.y, 72);
  r = read_mouse();
  EXPECT_EQ(r.buttons, 0);
  EXPECT_EQ(r.x, 29 * 8 + 4);
  EXPECT_EQ(r.y, 8 * 16 + 8);
  // A slow drag: every move is seen.
  type("\x1b[<0;2;5M");
  EXPECT_EQ(read_mouse().buttons, 1);
  type("\x1b[<32;20;7M");
  r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 19 * 8 + 4);
  type("\x1b[<0;20;7m");
  EXPECT_EQ(read_mouse().buttons, 0);
}

// xterm sends the button's release inside its answer when the selection's
// owner is slow: the release is taken out and the answer still pasted.
TEST_F(TerminalHostOnPty, TheMiddleButtonPastesAnAnswerWithTheReleaseInside) {
  output();
  type("\x1b[<1;11;4M");
  type("\x1b]52;p;");
  type("\x1b[<1;11;4m");
  type("aGk=\x07");  // "hi"
  EXPECT_EQ(next_key(), 0x2368);
  EXPECT_EQ(next_key(), 0x1769);
  EXPECT_EQ(read_key_nowait(), 0);
  EXPECT_TRUE(has(output(), "\x1b]52;p;?\x07"));
}

// The read of the buttons after a key (a panel that a key closes) does not
// sleep until the next input: what the key did is drawn at once.
TEST_F(TerminalHostOnPty, TheMouseReadAfterAKeyDoesNotWaitForInput) {
  type("a");
  EXPECT_EQ(next_key(), 0x1E61);
  const auto start = std::chrono::steady_clock::now();
  read_mouse();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(TerminalHostOnPty, OnlyAChangedScreenIsSentAndTheBellRings) {
  output();
  set_colours(15, 1);
  draw_text(8, 15, "Hello");
  host().present();
  EXPECT_TRUE(has(output(), "Hello"));
  host().present();
  EXPECT_EQ(output(), "");
  host().bell();
  EXPECT_EQ(output(), "\a");
  // The text screen of mode 3 is shown as it is.
  set_video_mode(mode_text);
  screen.text_chars[0][0] = 'Z';
  host().present();
  const std::string text = output();
  EXPECT_TRUE(has(text, "\x1b[1;1HZ") || has(text, "mZ")) << testing::PrintToString(text);
  EXPECT_FALSE(has(text, "Hello"));
}

TEST_F(TerminalHostOnPty, TheKittyAnswerTurnsItsProtocolOn) {
  output();
  type("\x1b[?0u\x1b[?62c");
  for (int i = 0; i < 5; ++i) read_mouse();  // the answers are read with the input
  EXPECT_TRUE(has(output(), "\x1b[>5u"));
  type("\x1b[97;5u");
  EXPECT_EQ(next_key(), 0x1E01);
  set_host(nullptr);
  EXPECT_TRUE(has(output(), "\x1b[<u"));
}

}  // namespace
}  // namespace vellux::platform
