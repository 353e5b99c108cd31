#include "platform/hosts/sdl/host.hh"

#include <algorithm>
#include <string_view>

#include "platform/hosts.hh"
#include "platform/pointer.hh"
#include "platform/signals.hh"

#if defined(__SANITIZE_ADDRESS__)
#define VELLUX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELLUX_LEAK_CHECKER 1
#endif
#endif
#ifdef VELLUX_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace vellux::platform {

namespace {
// The video and sound drivers keep some of what they allocate when opened
// and when first drawing until the process ends, and SDL_Quit unloads the
// code that still knew of it; a leak checker is told that this memory is
// theirs, not the editor's.
struct DriverAllocations {
#ifdef VELLUX_LEAK_CHECKER
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  DriverAllocations() = default;
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};
bool shows_no_window(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

}  // namespace

bool SdlHost::open(std::string& error) {
  [[maybe_unused]] DriverAllocations drivers;
  if (!load_sdl(error)) return false;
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
  // Without a display server SDL falls back on drivers that draw into
  // memory: a window nobody sees. Those count only when asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!(asked && *asked) && driver && shows_no_window(driver)) {
    error = std::string("SDL: no display, only the video driver \"") + driver + "\", which shows no window";
    return false;
  }
  SDL_Rect usable{0, 0, screen_width, screen_height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int scale = initial_scale(usable.w, usable.h);
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen_width * scale,
                             screen_height * scale, SDL_WINDOW_RESIZABLE);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, screen_width,
                                 screen_height);
  if (!texture_) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  if (!watch_x_display(window_, error)) return false;
  frame_wait_ = {true, SDL_GetTicks() + frame_wait_ms, usable, scale};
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

// The window manager's frame comes to be known a little after the window is
// shown (never without a window manager): then the next smaller scale when
// it takes the window beyond the usable area, and the window centred there,
// frame and all. Once, within a second of the start.
void SdlHost::fit_frame() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_TICKS_PASSED(SDL_GetTicks(), frame_wait_.until) || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) ||
      SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
    frame_wait_.pending = false;
    return;
  }
  if (top + left + bottom + right == 0) return;
  frame_wait_.pending = false;
  const SDL_Rect& usable = frame_wait_.usable;
  const int scale = std::min(frame_wait_.scale, initial_scale(usable.w, usable.h, left + right, top + bottom));
  const int w = screen_width * scale, h = screen_height * scale;
  if (scale != frame_wait_.scale) SDL_SetWindowSize(window_, w, h);
  SDL_SetWindowPosition(window_, usable.x + std::max((usable.w - w - left - right) / 2, 0) + left,
                        usable.y + std::max((usable.h - h - top - bottom) / 2, 0) + top);
}

void SdlHost::close() {
  set_stuck_connection(-1);  // the display's socket closes with SDL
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

void SdlHost::draw() {
  [[maybe_unused]] DriverAllocations drivers;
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
  draw();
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
  // and the waiting key read wait for the window's next event, a little
  // only while a button is held (the editor follows the pointer, the clock
  // runs) or a key repeats.
  // The read of the buttons just after the editor took a key does not wait:
  // the editor asks whether a button is held before it acts on the key (a
  // panel that a key closes), and a wait there would hold back what the key
  // does until the window's next event (the key's release).
  const bool key_taken = key_was_there_ && !keys_waiting();
  key_was_there_ = keys_waiting();
  if (input_changed_ || kind == ReadKind::key) return;
  if (kind == ReadKind::mouse && key_taken) return;
  const int idle = mouse_state().buttons ? idle_wait_ms : asleep_wait_ms;
  int timeout = std::min(kind == ReadKind::key_wait ? std::max(key_wait_ms, idle) : idle, ms_until_repeat());
  if (!mouse_queue_.empty()) timeout = std::min(timeout, idle_wait_ms);
  wait_for_event(timeout);
  repeat_held_key();
  advance_mouse();
}

void SdlHost::pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  if (frame_wait_.pending) fit_frame();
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
  int ms = ticks_to_ms(std::clamp(ticks, 0, max_wait_ticks));
  speaker_.play(hz, ms);
  // A clipboard paste still being typed in does not wait for the signals its
  // lines bring (the margin's): over many lines the waits would add up.
  if (pasting_ && keys_waiting()) return;
  pasting_ = false;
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
      if (e.button.button == SDL_BUTTON_MIDDLE) {
        if (e.type == SDL_MOUSEBUTTONDOWN) paste(Selection::primary);
        break;
      }
      int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
      if (!bit) break;
      mouse_moved(e.button.x, e.button.y);
      MouseReading last = mouse_queue_.empty() ? mouse_ : mouse_queue_.back().reading;
      mouse_buttons_changed(e.type == SDL_MOUSEBUTTONDOWN ? last.buttons | bit : last.buttons & ~bit);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Positive y is away from the user (flipped when the system says so).
      const int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (y) push_wheel(-y);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: update_layout(); break;
        case SDL_WINDOWEVENT_EXPOSED: must_present_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          held_ = HeldKey{};
          down_scancode_ = SDL_SCANCODE_UNKNOWN;
          alt_numpad_.release();
          update_shift_flags(SDL_GetModState());
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: update_shift_flags(SDL_GetModState()); break;
        case SDL_WINDOWEVENT_CLOSE: close_button(); break;
      }
      break;
    case SDL_QUIT: close_button(); break;  // the session asks the program to end
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: must_present_ = true; break;
  }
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
  down_scancode_ = SDL_SCANCODE_UNKNOWN;
  alt_numpad_.release();
  update_layout();
  update_shift_flags(SDL_GetModState());
}

std::unique_ptr<Host> make_sdl_host(std::string& error) {
  auto h = std::make_unique<SdlHost>();
  if (!h->open(error)) return nullptr;
  return h;
}

}  // namespace vellux::platform
