// The SDL host, really started on SDL's offscreen video driver, fed with SDL
// events: what the editor then reads from the keyboard and the mouse.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/host.hh"
#include "platform/hosts.hh"
#include "platform/input_feed.hh"
#include "platform/real_clock.hh"

namespace vellux::platform {
namespace {

using Clock = std::chrono::steady_clock;

int ms_since(Clock::time_point start) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Never a window on the developer's desktop, never a sound.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    reset_input();
    std::string error;
    std::unique_ptr<Host> h = make_sdl_host(error);
    if (!h) GTEST_SKIP() << "no SDL offscreen video here: " << error;
    set_host(std::move(h));
    drain();  // the window's own first events
  }
  void TearDown() override {
    set_host(nullptr);
    reset_input();
  }

  static void key(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, int mod, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    e.key.keysym.mod = static_cast<Uint16>(mod);
    SDL_PushEvent(&e);
  }
  static void press(SDL_Scancode scancode, SDL_Keycode keycode, int mod, const char* text = nullptr) {
    key(SDL_KEYDOWN, scancode, keycode, mod);
    if (text) type_text(text);
    key(SDL_KEYUP, scancode, keycode, mod);
  }
  static void type_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
  }
  static void mouse_button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void window_event(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  // Every key that is waiting now.
  static std::vector<int> drain() {
    std::vector<int> codes;
    while (int code = read_key_nowait()) codes.push_back(code);
    return codes;
  }
  // Keys read over `ms` milliseconds, as an editor polling the keyboard does.
  static std::vector<int> read_for(int ms) {
    std::vector<int> codes;
    auto start = Clock::now();
    while (ms_since(start) < ms) {
      if (int code = read_key_nowait()) codes.push_back(code);
      read_mouse();
    }
    return codes;
  }
};

TEST_F(SdlHostTest, EveryKeyArrivesOnce) {
  constexpr int ctrl = KMOD_LCTRL, alt = KMOD_LALT;
  // A letter's key press is followed by its text: one key.
  press(SDL_SCANCODE_A, 'a', 0, "a");
  press(SDL_SCANCODE_A, 'a', KMOD_LSHIFT, "A");
  // A Ctrl or Alt combination comes with the key press; text that follows it is not typed.
  press(SDL_SCANCODE_Q, 'q', ctrl, "q");
  press(SDL_SCANCODE_X, 'x', alt, "x");
  // So does a keypad digit.
  press(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, "7");
  // A dead key gives nothing; the next key gives the composed character.
  press(SDL_SCANCODE_LEFTBRACKET, SDLK_SCANCODE_MASK, 0);
  press(SDL_SCANCODE_E, 'e', 0, "\xc3\xa9");
  // A character code page 437 does not have is refused.
  press(SDL_SCANCODE_E, 'e', 0, "\xe2\x82\xac");
  // An input method may send several characters at once.
  type_text("12");
  press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
  EXPECT_EQ(drain(), (std::vector<int>{0x1E61, 0x1E41, 0x1011, 0x2D00, 0x4737, 0x0082, 0x0231, 0x0332, 0x011B}));
}

TEST_F(SdlHostTest, DesktopKeyRepeatIsIgnoredAQuickPressAgainIsNot) {
  key(SDL_KEYDOWN, SDL_SCANCODE_B, 'b', 0);
  type_text("b");
  SDL_Delay(150);  // the desktop repeats after its delay
  key(SDL_KEYDOWN, SDL_SCANCODE_B, 'b', 0, true);
  type_text("b");
  key(SDL_KEYUP, SDL_SCANCODE_B, 'b', 0);
  EXPECT_EQ(drain(), (std::vector<int>{0x3062}));
  // A paste tool lets go and presses again within 2 ms, which SDL reports
  // as a repeat: it is a key of its own.
  key(SDL_KEYDOWN, SDL_SCANCODE_C, 'c', 0);
  type_text("c");
  key(SDL_KEYDOWN, SDL_SCANCODE_C, 'c', 0, true);
  type_text("c");
  key(SDL_KEYUP, SDL_SCANCODE_C, 'c', 0);
  EXPECT_EQ(drain(), (std::vector<int>{0x2E63, 0x2E63}));
  // Nor is a "repeat" of a key that was let go since.
  press(SDL_SCANCODE_D, 'd', 0, "d");
  SDL_Delay(150);
  key(SDL_KEYDOWN, SDL_SCANCODE_D, 'd', 0, true);
  type_text("d");
  key(SDL_KEYUP, SDL_SCANCODE_D, 'd', 0);
  EXPECT_EQ(drain(), (std::vector<int>{0x2064, 0x2064}));
  // Nor one that comes back after another key. SDL drops a key's release
  // when a press of that key within 2 ms (server time) waits anywhere in the
  // queue, which a loaded X server gives to "0", "1", "0" typed fast.
  key(SDL_KEYDOWN, SDL_SCANCODE_0, '0', 0);
  type_text("0");
  press(SDL_SCANCODE_1, '1', 0, "1");
  SDL_Delay(150);
  key(SDL_KEYDOWN, SDL_SCANCODE_0, '0', 0, true);
  type_text("0");
  key(SDL_KEYUP, SDL_SCANCODE_0, '0', 0);
  EXPECT_EQ(drain(), (std::vector<int>{0x0B30, 0x0231, 0x0B30}));
}

TEST_F(SdlHostTest, AltNumericKeypadEntry) {
  // Alt held, keypad 5 then 4, Alt let go: character 54 with scan code 0.
  key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  press(SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_LALT | KMOD_NUM, "5");
  press(SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LALT, "4");  // Num Lock does not matter
  key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0);
  // 300 is taken modulo 256.
  key(SDL_KEYDOWN, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT);
  for (SDL_Scancode d : {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0}) press(d, SDLK_KP_0, KMOD_RALT);
  key(SDL_KEYUP, SDL_SCANCODE_RALT, SDLK_RALT, 0);
  // Another key ends an entry without a character; Alt alone gives none.
  key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  press(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LALT);
  press(SDL_SCANCODE_K, 'k', KMOD_LALT);
  key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0);
  key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT, 0);
  EXPECT_EQ(drain(), (std::vector<int>{54, 300 & 255, 0x2500}));
}

TEST_F(SdlHostTest, ShiftFlagsFollowTheKeys) {
  key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
  drain();
  EXPECT_EQ(read_mouse().shift, flag_ctrl);
  key(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LCTRL | KMOD_RSHIFT);
  drain();
  EXPECT_EQ(shift_flags(), flag_ctrl | flag_right_shift);
  key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_RSHIFT);
  key(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0);
  drain();
  EXPECT_EQ(read_mouse().shift, 0);
  // Ins goes through the keyboard buffer and toggles the Insert lock.
  press(SDL_SCANCODE_INSERT, SDLK_INSERT, 0);
  EXPECT_EQ(drain(), (std::vector<int>{0x5200}));
  EXPECT_TRUE(insert_lock());
  EXPECT_EQ(shift_flags(), flag_insert);
}

TEST_F(SdlHostTest, HeldKeysRepeatAtTheTypematicRate) {
  host().set_typematic(0, 0);  // after 250 ms, 30 a second
  key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0);
  std::vector<int> held = read_for(600);
  EXPECT_GE(held.size(), 3u);
  for (int code : held) EXPECT_EQ(code, 0x4D00);
  key(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0);
  drain();
  EXPECT_TRUE(read_for(300).empty());

  // A typed character repeats as its text gave it.
  key(SDL_KEYDOWN, SDL_SCANCODE_Z, 'z', KMOD_LSHIFT);
  type_text("Z");
  held = read_for(500);
  key(SDL_KEYUP, SDL_SCANCODE_Z, 'z', KMOD_LSHIFT);
  ASSERT_GE(held.size(), 2u);
  for (int code : held) EXPECT_EQ(code, 0x2C5A);
  drain();

  // Ins toggles once however long it is held.
  key(SDL_KEYDOWN, SDL_SCANCODE_INSERT, SDLK_INSERT, 0);
  EXPECT_EQ(read_for(400), (std::vector<int>{0x5200}));
  key(SDL_KEYUP, SDL_SCANCODE_INSERT, SDLK_INSERT, 0);

  // The slowest setting waits a second before the first repeat.
  host().set_typematic(3, 31);
  key(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
  EXPECT_EQ(read_for(700), (std::vector<int>{0x5000}));
  key(SDL_KEYUP, SDL_SCANCODE_DOWN, SDLK_DOWN, 0);
}

TEST_F(SdlHostTest, MouseInVgaPixelsAndNoClickLost) {
  // The offscreen desktop is small: the window shows the picture 1:1.
  mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50);
  mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 101, 50);
  mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 639, 479);
  mouse_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 639, 479);
  mouse_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 5);  // not a button of this mouse
  // Each change of the buttons is read before the next one comes.
  MouseReading r = read_mouse();
  EXPECT_EQ(r.buttons, 1);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 50);
  r = read_mouse();
  EXPECT_EQ(r.buttons, 0);
  EXPECT_EQ(r.x, 101);
  r = read_mouse();
  EXPECT_EQ(r.buttons, 2);
  EXPECT_EQ(r.x, 639);
  EXPECT_EQ(r.y, 479);
  EXPECT_EQ(read_mouse().buttons, 0);
  EXPECT_EQ(read_mouse().buttons, 0);
}

TEST_F(SdlHostTest, TheCloseButtonIsEsc) {
  window_event(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(drain(), (std::vector<int>{0x011B}));
}

TEST_F(SdlHostTest, IdleReadsWaitInsteadOfSpinning) {
  auto start = Clock::now();
  for (int i = 0; i < 20; ++i) read_mouse();
  EXPECT_GE(ms_since(start), 20 * 5);
  // A key read that does not wait returns at once when nothing is there.
  EXPECT_EQ(read_key_nowait(), 0);
}

// The read of the buttons after a key (a panel that a key closes) does not
// wait for the key's release: what the key did is drawn at once.
TEST_F(SdlHostTest, TheMouseReadAfterAKeyDoesNotWaitForTheRelease) {
  key(SDL_KEYDOWN, SDL_SCANCODE_A, 'a', 0);
  type_text("a");
  EXPECT_EQ(read_key_nowait(), 0x1E61);
  auto start = Clock::now();
  read_mouse();
  EXPECT_LT(ms_since(start), 100);
  key(SDL_KEYUP, SDL_SCANCODE_A, 'a', 0);
}

TEST_F(SdlHostTest, WaitsAndTonesTakeTheirTimeAndKeepKeys) {
  press(SDL_SCANCODE_A, 'a', 0, "a");
  auto start = Clock::now();
  host().wait_ticks(4);
  EXPECT_GE(ms_since(start), ticks_to_ms(4) - 2);
  start = Clock::now();
  host().tone(3000, 2);
  EXPECT_GE(ms_since(start), ticks_to_ms(2) - 2);
  host().tone(50000, 1);  // too high to play: silent, but it still takes its time
  host().bell();
  press(SDL_SCANCODE_B, 'b', 0, "b");
  host().wait_ticks(1);
  EXPECT_EQ(drain(), (std::vector<int>{0x1E61, 0x3062}));
}

}  // namespace
}  // namespace vellux::platform
