#include "platform/hosts/sdl/host.hh"

#include <algorithm>

#include "platform/desktop.hh"
#include "platform/hosts/sdl/keys.hh"

namespace vellux::platform {

// ---- The keyboard ----

void SdlHost::key_down(const SDL_KeyboardEvent& k) {
  update_shift_flags(k.keysym.mod);
  // The desktop's repeat is the key pressed last, still down, after its
  // delay; ours runs at the typematic rate instead. SDL flags more as
  // repeats (a key let go and pressed again within 2 ms, as a paste tool
  // types): those are presses.
  const bool desktop_repeat = k.repeat && k.keysym.scancode == down_scancode_ &&
                              SDL_TICKS_PASSED(k.timestamp, down_at_ + quick_press_ms);
  if (desktop_repeat) {
    text_allowed_ = false;
    return;
  }
  down_scancode_ = k.keysym.scancode;
  down_at_ = k.timestamp;
  held_ = HeldKey{};
  // Modifiers leave a keypad entry and the text of the key before them alone.
  if (is_modifier_key(k.keysym.sym)) return;
  if (k.keysym.sym == SDLK_v && (k.keysym.mod & KMOD_CTRL) && (k.keysym.mod & KMOD_SHIFT)) {
    text_allowed_ = false;
    paste(Selection::clipboard);
    return;
  }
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
  if (k.keysym.scancode == down_scancode_) down_scancode_ = SDL_SCANCODE_UNKNOWN;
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

void SdlHost::paste(Selection from) {
  // An SDL without the PRIMARY selection pastes the CLIPBOARD for both.
  char* text = nullptr;
#if SDL_VERSION_ATLEAST(2, 26, 0)
  if (from == Selection::primary && SDL_GetPrimarySelectionText) text = SDL_GetPrimarySelectionText();
  else text = SDL_GetClipboardText();
#else
  (void)from;
  text = SDL_GetClipboardText();
#endif
  if (!text) return;
  int skipped = 0;
  for (int code : keys_for_pasted_text(text, skipped)) {
    deliver(code);
    pasting_ = true;
  }
  SDL_free(text);
  if (skipped) bell();  // once for the paste, however many were left out
}

void SdlHost::set_title(const std::string& utf8) {
  title_ = utf8;
  if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
}

// Copied lines for other programs, in both selections; the desktop's line
// ends are LF here.
void SdlHost::set_clipboard(const std::string& utf8) {
  SDL_SetClipboardText(utf8.c_str());
#if SDL_VERSION_ATLEAST(2, 26, 0)
  if (SDL_SetPrimarySelectionText) SDL_SetPrimarySelectionText(utf8.c_str());
#endif
}

void SdlHost::deliver(int code) {
  if (child_) {
    child_->send_key(code);
    return;
  }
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
  return held_.codes.empty() ? asleep_wait_ms : ms_until(held_.next, SDL_GetTicks());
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

}  // namespace vellux::platform
