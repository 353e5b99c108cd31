// The SDL window host (made by make_sdl_host): the VGA screen scaled by a
// whole factor, the keyboard as BIOS codes, the mouse in VGA pixels, the
// speaker as a square wave. host.cc shows and waits, input.cc
// takes in the keyboard and the mouse.
#pragma once

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/child_terminal.hh"
#include "platform/host.hh"
#include "platform/hosts/sdl/audio.hh"
#include "platform/hosts/sdl/library.hh"
#include "platform/hosts/sdl/view.hh"
#include "platform/input_feed.hh"
#include "platform/keys.hh"
#include "platform/real_clock.hh"
#include "platform/screen.hh"

namespace vellux::platform {

class SdlHost final : public Host {
 public:
  ~SdlHost() override { close(); }

  bool open(std::string& error);
  const char* name() const override { return "sdl"; }
  void before_read(ReadKind kind) override;
  // Long work shows its progress through this: the window is drawn and
  // its events taken in (keys are buffered), so that it stays alive.
  void present() override {
    draw();
    pump();
  }
  void bell() override { speaker_.play(bell_hz, bell_ms); }
  void tone(int hz, int ticks) override;
  void wait_ticks(int ticks) override { wait_responsive(ticks_to_ms(std::clamp(ticks, 0, max_wait_ticks))); }
  int64_t ticks() override { return real_ticks(); }
  DateTime now() override { return real_now(); }
  void set_pointer(int shape) override;
  void show_pointer(bool shown) override { pointer_shown_ = shown; }
  void set_typematic(int delay_code, int rate_code) override;
  void set_title(const std::string& utf8) override;
  bool has_clipboard() const override { return true; }
  void set_clipboard(const std::string& utf8) override;
  bool on_desktop() const override { return true; }
  void shutdown() override;
  void resume() override;
  void run_child(const ChildProgram& program) override;

 private:
  static constexpr int idle_wait_ms = 10;       // a read that finds nothing, a button held, waits this long for input
  static constexpr int asleep_wait_ms = 1000;   // the same with no button held: the window wakes the wait
  static constexpr int key_wait_ms = 50;        // the same for a read that waits for a key
  static constexpr int present_gap_ms = 16;     // key reads during long work show the screen ~60 times a second
  static constexpr Uint32 unread_mouse_ms = 250;  // a button change the editor never reads stops holding the next one
  static constexpr size_t mouse_queue_limit = 16;
  static constexpr Uint32 quick_press_ms = 100;  // no desktop repeats this soon after a press
  static constexpr int bell_hz = 880, bell_ms = 120;
  static constexpr int max_wait_ticks = 65536;  // an hour: longer waits and tones are cut there
  static constexpr Uint32 frame_wait_ms = 1000;  // how long the window manager may take to frame the window

  // Ticks of SDL_GetTicks() until `when`, 0 when it has passed.
  static int ms_until(Uint32 when, Uint32 now) { return SDL_TICKS_PASSED(now, when) ? 0 : static_cast<int>(when - now); }

  // Repeating the key held last, at the typematic rate (the desktop's own
  // key repeat is ignored).
  struct HeldKey {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    std::vector<int> codes;  // what one press delivered
    Uint32 next = 0;         // when it repeats next
  };

  void close();
  void draw();
  void handle(const SDL_Event& e);
  void pump();
  void wait_for_event(int timeout_ms);
  void wait_responsive(int ms);
  void show_if_changed(bool now_or_soon);
  void update_layout();
  void fit_frame();
  void toggle_full_screen();

  void key_down(const SDL_KeyboardEvent& k);
  void key_up(const SDL_KeyboardEvent& k);
  void text_input(const char* text);
  // A selection of the desktop typed in, as a terminal's paste would be: the
  // middle button's PRIMARY, Ctrl+Shift+V's CLIPBOARD.
  enum class Selection { primary, clipboard };
  void paste(Selection from);
  void deliver(int code);
  void close_button();
  void repeat_held_key();
  int ms_until_repeat() const;
  void update_shift_flags(int mod);
  void sync_pointer();

  void mouse_moved(int wx, int wy);
  void mouse_buttons_changed(int buttons);
  void advance_mouse();
  void set_mouse_now(const MouseReading& m);

  SDL_Window* window_ = nullptr;
  // The first scale, until the window's frame is known (fit_frame).
  struct FrameWait {
    bool pending = false;
    Uint32 until = 0;
    SDL_Rect usable{};
    int scale = 1;
  } frame_wait_;
  std::string title_ = "VELLUX v4.0";  // the window's title, kept for a window opened again
  bool pasting_ = false;                // keys of a clipboard paste are still waiting
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursors_[4] = {};
  bool sdl_started_ = false;
  PictureRect picture_{0, 0, screen_width, screen_height};
  uint64_t shown_generation_ = ~0ull;
  bool must_present_ = true;
  Uint32 last_present_ = 0;
  bool pointer_shown_ = true;
  int cursor_state_ = -1;  // what SDL_ShowCursor was last told

  bool input_changed_ = false;
  bool key_was_there_ = false;  // a key was waiting at the read before this one
  bool text_allowed_ = true;  // text input belongs to the key press before it
  AltNumpad alt_numpad_;
  HeldKey held_;
  SDL_Scancode down_scancode_ = SDL_SCANCODE_UNKNOWN;  // the key pressed last, while down
  Uint32 down_at_ = 0;                                // its press's event time
  int delay_ms_ = 250, period_ms_ = 33;
  int mod_ = 0;  // the SDL modifier state after the latest key event

  // Button changes wait here until the editor has read the one before, so
  // that a quick click is never lost between two readings; the moves after
  // a change wait with it.
  struct MouseStep {
    MouseReading reading;
    bool button_change;
  };
  std::deque<MouseStep> mouse_queue_;
  bool change_unread_ = false;
  Uint32 change_at_ = 0;
  MouseReading mouse_{};

  SdlSpeaker speaker_;

  // The program running on a pseudo-terminal, which takes the keys while it
  // runs (host_sdl_child.cc); the close button pressed meanwhile.
  ChildTerminal* child_ = nullptr;
  bool close_while_child_ = false;
};

// An X display lost, or stuck when the program is to end, ends the program
// with the text saved (x_display.cc); nothing for other video drivers. False
// with the message when libX11 cannot be loaded for it.
bool watch_x_display(SDL_Window* window, std::string& error);

}  // namespace vellux::platform
