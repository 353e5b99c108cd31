// The SDL window: the VGA screen scaled by a whole factor, the keyboard as BIOS
// codes, the mouse in VGA pixels, the speaker as a square wave.
#include <SDL.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "platform/host_sdl_audio.hh"
#include "platform/host_sdl_view.hh"
#include "platform/hosts.hh"
#include "platform/input.hh"
#include "platform/keys.hh"
#include "platform/pointer.hh"
#include "platform/real_clock.hh"
#include "platform/screen.hh"
#include "platform/sdl_keys.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

constexpr int idle_wait_ms = 10;       // a read that finds nothing waits this long for input
constexpr int key_wait_ms = 50;        // the same for a read that waits for a key
constexpr int present_gap_ms = 16;     // key reads during long work show the screen ~60 times a second
constexpr Uint32 unread_mouse_ms = 250;  // a button change the editor never reads stops holding the next one
constexpr size_t mouse_queue_limit = 16;
constexpr int bell_hz = 880, bell_ms = 120;

// Ticks of SDL_GetTicks() until `when`, 0 when it has passed.
int ms_until(Uint32 when, Uint32 now) { return SDL_TICKS_PASSED(now, when) ? 0 : static_cast<int>(when - now); }

class SdlHost final : public Host {
 public:
  ~SdlHost() override { close(); }

  bool open(std::string& error);
  const char* name() const override { return "sdl"; }
  void before_read(ReadKind kind) override;
  void present() override;
  void bell() override { speaker_.play(bell_hz, bell_ms); }
  void tone(int hz, int ticks) override;
  void wait_ticks(int ticks) override { wait_responsive(ticks_to_ms(ticks)); }
  int64_t ticks() override { return real_ticks(); }
  DateTime now() override { return real_now(); }
  void set_pointer(int shape) override;
  void show_pointer(bool shown) override { pointer_shown_ = shown; }
  void set_typematic(int delay_code, int rate_code) override;
  void shutdown() override;
  void resume() override;

 private:
  // Repeating the key held last, at the typematic rate (the desktop's own
  // key repeat is ignored).
  struct HeldKey {
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    std::vector<int> codes;  // what one press delivered
    Uint32 next = 0;         // when it repeats next
  };

  void close();
  void handle(const SDL_Event& e);
  void pump();
  void wait_for_event(int timeout_ms);
  void wait_responsive(int ms);
  void show_if_changed(bool now_or_soon);
  void update_layout();
  void toggle_full_screen();

  void key_down(const SDL_KeyboardEvent& k);
  void key_up(const SDL_KeyboardEvent& k);
  void text_input(const char* text);
  void deliver(int code);
  void repeat_held_key();
  int ms_until_repeat() const;
  void update_shift_flags(int mod);
  void sync_pointer();

  void mouse_moved(int wx, int wy);
  void mouse_buttons_changed(int buttons);
  void advance_mouse();
  void set_mouse_now(const MouseReading& m);

  SDL_Window* window_ = nullptr;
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
  bool text_allowed_ = true;  // text input belongs to the key press before it
  AltNumpad alt_numpad_;
  HeldKey held_;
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
};

bool SdlHost::open(std::string& error) {
  // The platform handles the termination signals itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
#ifdef SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  sdl_started_ = true;
  SDL_Rect usable{0, 0, screen_width, screen_height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int scale = initial_scale(usable.w, usable.h);
  window_ = SDL_CreateWindow("VELLUX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                             screen_height * scale, SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                 screen_height);
  if (!texture_) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
  cursors_[pointer_arrow] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  cursors_[pointer_busy] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
  cursors_[pointer_hand] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  SDL_StartTextInput();
  speaker_.open();  // without a sound device the tones are silent
  update_layout();
  update_shift_flags(SDL_GetModState());
  return true;
}

void SdlHost::close() {
  speaker_.close();
  for (SDL_Cursor*& c : cursors_) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (sdl_started_) SDL_Quit();
  sdl_started_ = false;
}

// ---- Showing the screen ----

void SdlHost::present() {
  shown_generation_ = screen.generation;
  must_present_ = false;
  last_present_ = SDL_GetTicks();
  sync_pointer();
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    screen_to_argb(static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(texture_);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect dst{picture_.x, picture_.y, picture_.w, picture_.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

// Shows a changed screen; `now_or_soon` false lets long work that reads the
// keyboard between steps show it at most ~60 times a second.
void SdlHost::show_if_changed(bool now_or_soon) {
  sync_pointer();
  if (!must_present_ && screen.generation == shown_generation_) return;
  if (!now_or_soon && !must_present_ && !SDL_TICKS_PASSED(SDL_GetTicks(), last_present_ + present_gap_ms)) return;
  present();
}

void SdlHost::update_layout() {
  int w = screen_width, h = screen_height;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
  picture_ = fit_picture(w, h);
  must_present_ = true;
}

void SdlHost::toggle_full_screen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  update_layout();
}

// The editor hides the pointer while it draws and shows it again; only the
// state at a read or a present reaches the desktop, so the pointer never flickers.
void SdlHost::sync_pointer() {
  if (int want = pointer_shown_ ? SDL_ENABLE : SDL_DISABLE; want != cursor_state_) {
    SDL_ShowCursor(want);
    cursor_state_ = want;
  }
}

void SdlHost::set_pointer(int shape) {
  SDL_Cursor* c = shape >= 0 && shape < 4 && cursors_[shape] ? cursors_[shape] : cursors_[pointer_arrow];
  if (c) SDL_SetCursor(c);
}

// ---- Reading ----

void SdlHost::before_read(ReadKind kind) {
  input_changed_ = false;
  advance_mouse();
  pump();
  repeat_held_key();
  show_if_changed(kind != ReadKind::key);
  // A read that does not wait returns with what is there; the mouse reading
  // and the waiting key read wait a little instead of spinning.
  if (input_changed_ || kind == ReadKind::key) return;
  int timeout = std::min(kind == ReadKind::key_wait ? key_wait_ms : idle_wait_ms, ms_until_repeat());
  if (!mouse_queue_.empty()) timeout = std::min(timeout, idle_wait_ms);
  wait_for_event(timeout);
  repeat_held_key();
  advance_mouse();
}

void SdlHost::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

void SdlHost::wait_for_event(int timeout_ms) {
  SDL_Event e;
  if (timeout_ms > 0 && SDL_WaitEventTimeout(&e, timeout_ms)) {
    handle(e);
    pump();
  }
}

// Waits `ms` milliseconds with the window alive: keys are buffered, the
// screen is shown, the mouse followed.
void SdlHost::wait_responsive(int ms) {
  Uint32 end = SDL_GetTicks() + static_cast<Uint32>(std::max(ms, 0));
  for (;;) {
    advance_mouse();
    pump();
    repeat_held_key();
    show_if_changed(true);
    Uint32 now = SDL_GetTicks();
    if (SDL_TICKS_PASSED(now, end) || termination_signal()) return;
    wait_for_event(std::min(ms_until(end, now), ms_until_repeat()));
  }
}

void SdlHost::tone(int hz, int ticks) {
  int ms = ticks_to_ms(ticks);
  speaker_.play(hz, ms);
  wait_responsive(ms);
}

void SdlHost::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: key_down(e.key); break;
    case SDL_KEYUP: key_up(e.key); break;
    case SDL_TEXTINPUT: text_input(e.text.text); break;
    case SDL_MOUSEMOTION: mouse_moved(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      if (!bit) break;
      mouse_moved(e.button.x, e.button.y);
      MouseReading last = mouse_queue_.empty() ? mouse_ : mouse_queue_.back().reading;
      mouse_buttons_changed(e.type == SDL_MOUSEBUTTONDOWN ? last.buttons | bit : last.buttons & ~bit);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: update_layout(); break;
        case SDL_WINDOWEVENT_EXPOSED: must_present_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          held_ = HeldKey{};
          alt_numpad_.release();
          update_shift_flags(SDL_GetModState());
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: update_shift_flags(SDL_GetModState()); break;
        case SDL_WINDOWEVENT_CLOSE: deliver(keycode::esc); break;  // the close button is Esc
      }
      break;
    case SDL_QUIT: deliver(keycode::esc); break;  // the session asks the program to end
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: must_present_ = true; break;
  }
}

// ---- The keyboard ----

void SdlHost::key_down(const SDL_KeyboardEvent& k) {
  update_shift_flags(k.keysym.mod);
  if (k.repeat) {  // the desktop's repeat; ours runs at the typematic rate
    text_allowed_ = false;
    return;
  }
  held_ = HeldKey{};
  // Modifiers leave a keypad entry and the text of the key before them alone.
  if (is_modifier_key(k.keysym.sym)) return;
  SdlKeyAction a = translate_key_down(k.keysym.scancode, k.keysym.sym, k.keysym.mod);
  if (a.kind != SdlKeyAction::alt_digit) alt_numpad_.release();  // another key ends an entry
  text_allowed_ = a.kind == SdlKeyAction::text;
  switch (a.kind) {
    case SdlKeyAction::none: break;
    case SdlKeyAction::key:
      deliver(a.code);
      // Ins toggles the Insert lock once however long it is held, as on a PC.
      if (a.code != keycode::insert)
        held_ = {k.keysym.scancode, {a.code}, SDL_GetTicks() + static_cast<Uint32>(delay_ms_)};
      break;
    case SdlKeyAction::text:
      held_ = {k.keysym.scancode, {}, SDL_GetTicks() + static_cast<Uint32>(delay_ms_)};
      break;
    case SdlKeyAction::alt_digit: alt_numpad_.digit(a.code); break;
    case SdlKeyAction::toggle_full_screen: toggle_full_screen(); break;
  }
}

void SdlHost::key_up(const SDL_KeyboardEvent& k) {
  update_shift_flags(k.keysym.mod);
  if (k.keysym.scancode == held_.scancode) held_ = HeldKey{};
  if (is_alt_key(k.keysym.sym)) {
    int code = alt_numpad_.release();
    if (code > 0) deliver(code);  // the character with scan code 0
  }
}

void SdlHost::text_input(const char* text) {
  if (!text_allowed_) return;
  int refused = 0;
  std::vector<int> codes = text_input_codes(text, refused);
  for (int code : codes) deliver(code);
  if (refused) bell();  // a character no key of this keyboard could give
  if (held_.scancode != SDL_SCANCODE_UNKNOWN && held_.codes.empty()) held_.codes = codes;
}

void SdlHost::deliver(int code) {
  push_key(code);
  input_changed_ = true;
}

void SdlHost::repeat_held_key() {
  if (held_.codes.empty()) return;
  Uint32 now = SDL_GetTicks();
  if (!SDL_TICKS_PASSED(now, held_.next)) return;
  // One repeat a read at most, so that a busy editor is not flooded.
  for (int code : held_.codes) deliver(code);
  held_.next = now + static_cast<Uint32>(period_ms_);
}

int SdlHost::ms_until_repeat() const {
  return held_.codes.empty() ? key_wait_ms : ms_until(held_.next, SDL_GetTicks());
}

void SdlHost::set_typematic(int delay_code, int rate_code) {
  delay_ms_ = typematic_delay_ms(delay_code);
  period_ms_ = typematic_period_ms(rate_code);
}

void SdlHost::update_shift_flags(int mod) {
  mod_ = mod;
  set_shift_flags(bios_shift_flags(mod));
}

// ---- The mouse ----

void SdlHost::mouse_moved(int wx, int wy) {
  // Window points to output pixels (they differ on scaled desktops).
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) ow = ww, oh = wh;
  int x, y;
  output_to_vga(picture_, wx * ow / std::max(ww, 1), wy * oh / std::max(wh, 1), x, y);
  x = std::clamp(x, 0, screen_width - 1);
  y = std::clamp(y, 0, screen_height - 1);
  if (change_unread_ && mouse_read_since_set()) change_unread_ = false;
  if (!mouse_queue_.empty() || change_unread_) {
    // The move waits behind the button change the editor has not read yet.
    if (mouse_queue_.empty() || mouse_queue_.back().button_change)
      mouse_queue_.push_back({mouse_queue_.empty() ? mouse_ : mouse_queue_.back().reading, false});
    mouse_queue_.back().reading.x = x;
    mouse_queue_.back().reading.y = y;
  } else if (x != mouse_.x || y != mouse_.y) {
    MouseReading m = mouse_;
    m.x = x;
    m.y = y;
    set_mouse_now(m);
  }
}

void SdlHost::mouse_buttons_changed(int buttons) {
  MouseReading m = mouse_queue_.empty() ? mouse_ : mouse_queue_.back().reading;
  m.buttons = buttons;
  mouse_queue_.push_back({m, true});
  // A flood of clicks the editor does not read: the oldest go through unseen.
  while (mouse_queue_.size() > mouse_queue_limit) {
    set_mouse_now(mouse_queue_.front().reading);
    mouse_queue_.pop_front();
  }
  advance_mouse();
}

// Hands the next button change to the editor once it has read the last one.
void SdlHost::advance_mouse() {
  if (change_unread_ && (mouse_read_since_set() || SDL_TICKS_PASSED(SDL_GetTicks(), change_at_ + unread_mouse_ms)))
    change_unread_ = false;
  while (!change_unread_ && !mouse_queue_.empty()) {
    MouseStep step = mouse_queue_.front();
    mouse_queue_.pop_front();
    set_mouse_now(step.reading);
    if (step.button_change) {
      change_unread_ = true;
      change_at_ = SDL_GetTicks();
    }
  }
}

void SdlHost::set_mouse_now(const MouseReading& m) {
  // A reading already taken of a button change counts before the state moves on.
  if (change_unread_ && mouse_read_since_set()) change_unread_ = false;
  mouse_ = m;
  MouseReading r = m;
  r.shift = bios_shift_flags(mod_);
  set_mouse(r);
  input_changed_ = true;
}

// ---- Handing over ----

void SdlHost::shutdown() {
  speaker_.stop();
  if (window_) SDL_HideWindow(window_);
  SDL_PumpEvents();
}

void SdlHost::resume() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  held_ = HeldKey{};
  alt_numpad_.release();
  update_layout();
  update_shift_flags(SDL_GetModState());
}

}  // namespace

std::unique_ptr<Host> make_sdl_host(std::string& error) {
  auto h = std::make_unique<SdlHost>();
  if (!h->open(error)) return nullptr;
  return h;
}

}  // namespace vellux::platform
