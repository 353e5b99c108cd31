/*
 * Runs a child program on a pseudo-terminal and shows its output on the text screen. A shell's
 * output goes through libvterm, whose callbacks note the cursor and mark the screen dirty;
 * show_screen then copies the cells. Other programs' output is written as console text over the
 * picture. Keys go the other way: send_key has libvterm make the bytes, and the output callback
 * writes them to the child or, within key_bytes, collects them. Output is read only in
 * take_output, which settle, ended and a held-up write_to_child also call.
 */
#include "platform/child_terminal.hh"

#include <poll.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/codepage.hh"
#include "platform/console.hh"
#include "platform/screen.hh"
#include "platform/signals.hh"

namespace vellux::platform {

namespace {

// ANSI colour numbers (black, red, green, yellow, blue, magenta, cyan,
// white) to the VGA's (black, blue, green, cyan, red, magenta, brown, grey).
constexpr int ansi_to_vga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA colour nearest an RGB colour, among the first `count`.
int nearest_vga(int r, int g, int b, int count) {
  // The distance is the sum of the squared channel differences; of two equally near colours the
  // lower number wins.
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < count; ++i) {
    uint8_t vr, vg, vb;
    dac_rgb8(i, vr, vg, vb);
    const long d = (r - vr) * (r - vr) + (g - vg) * (g - vg) + (b - vb) * (b - vb);
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

int vga_colour(const VTermScreen* vts, VTermColor colour, int count) {
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    const int i = colour.indexed.idx;
    const int vga = ansi_to_vga[i & 7] + (i >= 8 ? 8 : 0);
    // A bright colour that is out of range falls back to its dark one: index 9 becomes VGA 12 as a
    // foreground, but 4 as a background, where count is 8.
    return vga < count ? vga : vga & 7;
  }
  vterm_screen_convert_color_to_rgb(vts, &colour);
  return nearest_vga(colour.rgb.red, colour.rgb.green, colour.rgb.blue, count);
}

// Extended keys (ASCII 0 or E0h) by scan code: the terminal key and its modifiers.
struct ExtendedKey {
  int scan;
  VTermKey key;
  int mod;
};
constexpr ExtendedKey extended_keys[] = {
    {0x48, VTERM_KEY_UP, 0},          {0x50, VTERM_KEY_DOWN, 0},        {0x4B, VTERM_KEY_LEFT, 0},
    {0x4D, VTERM_KEY_RIGHT, 0},       {0x47, VTERM_KEY_HOME, 0},        {0x4F, VTERM_KEY_END, 0},
    {0x49, VTERM_KEY_PAGEUP, 0},      {0x51, VTERM_KEY_PAGEDOWN, 0},    {0x52, VTERM_KEY_INS, 0},
    {0x53, VTERM_KEY_DEL, 0},         {0x0F, VTERM_KEY_TAB, VTERM_MOD_SHIFT},
    {0x8D, VTERM_KEY_UP, VTERM_MOD_CTRL},     {0x91, VTERM_KEY_DOWN, VTERM_MOD_CTRL},
    {0x73, VTERM_KEY_LEFT, VTERM_MOD_CTRL},   {0x74, VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {0x77, VTERM_KEY_HOME, VTERM_MOD_CTRL},   {0x75, VTERM_KEY_END, VTERM_MOD_CTRL},
    {0x84, VTERM_KEY_PAGEUP, VTERM_MOD_CTRL}, {0x76, VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL},
    {0x92, VTERM_KEY_INS, VTERM_MOD_CTRL},    {0x93, VTERM_KEY_DEL, VTERM_MOD_CTRL},
    {0x98, VTERM_KEY_UP, VTERM_MOD_ALT},      {0xA0, VTERM_KEY_DOWN, VTERM_MOD_ALT},
    {0x9B, VTERM_KEY_LEFT, VTERM_MOD_ALT},    {0x9D, VTERM_KEY_RIGHT, VTERM_MOD_ALT},
    {0x97, VTERM_KEY_HOME, VTERM_MOD_ALT},    {0x9F, VTERM_KEY_END, VTERM_MOD_ALT},
    {0x99, VTERM_KEY_PAGEUP, VTERM_MOD_ALT},  {0xA1, VTERM_KEY_PAGEDOWN, VTERM_MOD_ALT},
    {0xA2, VTERM_KEY_INS, VTERM_MOD_ALT},     {0xA3, VTERM_KEY_DEL, VTERM_MOD_ALT},
};

// Letters and digits that Alt + a key gives, by scan code.
char alt_character(int scan) {
  // Each row of letters has consecutive scan codes, so the offset picks the letter: 0x1F is
  // rows[1][1], 's'. A result of 0 means no such key.
  static const char* const rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  if (scan >= 0x10 && scan <= 0x19) return rows[0][scan - 0x10];
  if (scan >= 0x1E && scan <= 0x26) return rows[1][scan - 0x1E];
  if (scan >= 0x2C && scan <= 0x32) return rows[2][scan - 0x2C];
  if (scan >= 0x78 && scan <= 0x81) return "1234567890"[scan - 0x78];
  if (scan == 0x82) return '-';
  if (scan == 0x83) return '=';
  return 0;
}

// F1..F12 with Shift, Ctrl or Alt, by scan code.
bool function_key(int scan, int& n, int& mod) {
  struct Range {
    int first, mod;
  };
  // F1 to F10 lie in blocks of ten, one for each modifier: 0x60 is 0x5E + 2, so Ctrl+F3. F11 and
  // F12 lie outside the blocks and are looked up singly below.
  for (Range r : {Range{0x3B, 0}, Range{0x54, VTERM_MOD_SHIFT}, Range{0x5E, VTERM_MOD_CTRL}, Range{0x68, VTERM_MOD_ALT}})
    if (scan >= r.first && scan < r.first + 10) {
      n = scan - r.first + 1;
      mod = r.mod;
      return true;
    }
  struct High {
    int scan, n, mod;
  };
  for (High h : {High{0x85, 11, 0}, High{0x86, 12, 0}, High{0x87, 11, VTERM_MOD_SHIFT}, High{0x88, 12, VTERM_MOD_SHIFT},
                 High{0x89, 11, VTERM_MOD_CTRL}, High{0x8A, 12, VTERM_MOD_CTRL}, High{0x8B, 11, VTERM_MOD_ALT},
                 High{0x8C, 12, VTERM_MOD_ALT}})
    if (scan == h.scan) {
      n = h.n;
      mod = h.mod;
      return true;
    }
  return false;
}

using Clock = std::chrono::steady_clock;

}  // namespace

// The functions libvterm calls back; `user` is the ChildTerminal that make_vterm registered. The
// screen callbacks only take notes and do not draw, so a burst of changes costs one show_screen at
// the end of take_output.
struct ChildTerminalCallbacks {
  static void output(const char* bytes, size_t n, void* user) {
    auto* self = static_cast<ChildTerminal*>(user);
    if (self->capture_)
      self->capture_->append(bytes, n);
    else
      self->write_to_child(bytes, n);
  }
  static int damage(VTermRect, void* user) {
    static_cast<ChildTerminal*>(user)->dirty_ = true;
    return 1;
  }
  static int move_cursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* self = static_cast<ChildTerminal*>(user);
    self->cursor_row_ = pos.row;
    self->cursor_column_ = pos.col;
    self->cursor_visible_ = visible;
    self->dirty_ = true;
    return 1;
  }
  static int set_property(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<ChildTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      self->cursor_visible_ = value->boolean;
      self->dirty_ = true;
    }
    // A 0 here would make libvterm refuse the change of the property, so those not used are
    // accepted too.
    return 1;
  }
};

namespace {
// libvterm keeps the pointer, so the table must outlive each terminal. With no handler for moved
// rectangles, a scroll is reported as damage.
const VTermScreenCallbacks screen_callbacks = {
    ChildTerminalCallbacks::damage, nullptr, ChildTerminalCallbacks::move_cursor, ChildTerminalCallbacks::set_property,
    nullptr, nullptr, nullptr, nullptr};
}  // namespace

ChildTerminal::~ChildTerminal() {
  end();
  if (vt_) vterm_free(vt_);
}

// Called by start and by key_bytes, whichever comes first; later calls keep the terminal with its
// modes. Without the alternate screen enabled, full-screen programs could not switch to it and
// back.
void ChildTerminal::make_vterm() {
  if (vt_) return;
  vt_ = vterm_new(text_rows, text_columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, ChildTerminalCallbacks::output, this);
  vts_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(vts_, &screen_callbacks, this);
  vterm_screen_enable_altscreen(vts_, 1);
  vterm_screen_reset(vts_, 1);
}

bool ChildTerminal::start(const ChildProgram& program, std::string& error) {
  kind_ = program.kind;
  make_vterm();
  if (kind_ == ChildKind::shell) {
    // The terminal starts with what the text screen shows (the line that
    // says how to come back), the cursor where the console left it.
    std::string seed;
    // Rows count from 1 in the escape sequence: row 4 of the array with text up to column 9
    // becomes ESC [5;1H and ten characters. Blanks at the end of a row are left out.
    for (int r = 0; r < text_rows; ++r) {
      int last = text_columns - 1;
      while (last >= 0 && screen.text_chars[r][last] == ' ') --last;
      if (last < 0) continue;
      seed += "\x1b[" + std::to_string(r + 1) + ";1H";
      for (int c = 0; c <= last; ++c) append_utf8(seed, cp437_glyph(screen.text_chars[r][c]));
    }
    seed += "\x1b[" + std::to_string(std::min(console_row(), text_rows)) + ";" + std::to_string(console_column()) + "H";
    vterm_input_write(vt_, seed.data(), seed.size());
    show_screen();
  } else {
    console_locate(3, 1);
  }
  if (!start_on_pty(program, text_rows, text_columns, pid_, master_, error)) {
    // Marks the child as gone, so that ended() is true at once and end() has no process to stop.
    ended_ = true;
    return false;
  }
  return true;
}

// May be called again: ended_ then keeps end_child from a second call, and master_ at -1 prevents
// a second close. That -1 also makes take_output and write_to_child return at once.
void ChildTerminal::end() {
  if (pid_ > 0 && !ended_) end_child(pid_);
  ended_ = true;
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

bool ChildTerminal::take_output(int timeout_ms) {
  if (master_ < 0) return false;
  // An ending signal is acted on at once: the text is saved, the signal
  // passed on to the child, and the program ends.
  check_termination();
  // The second descriptor wakes the poll when an ending signal comes, so the check after it need
  // not wait for the timeout.
  pollfd p[2] = {{master_, POLLIN, 0}, {termination_fd(), POLLIN, 0}};
  const int ready = ::poll(p, 2, timeout_ms);
  check_termination();
  // A hang-up counts as readable, because the child's last bytes may still lie in the pty.
  if (ready <= 0 || !(p[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
  bool got = false;
  char buffer[8192];
  // Reads until the pty is empty, which needs a non-blocking master: otherwise the last read would
  // wait for the child.
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nothing more now, or the other side is closed (EIO)
    got = true;
    if (kind_ == ChildKind::shell)
      vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    else
      write_over_picture(buffer, static_cast<size_t>(n));
  }
  if (dirty_) show_screen();
  return got;
}

bool ChildTerminal::ended() {
  if (ended_) return true;
  if (pid_ > 0 && child_ended(pid_)) {
    ended_ = true;
    // Read only after the child is known to have ended; the other way round, words written between
    // the read and the exit would be lost.
    take_output(0);  // the last words
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  return ended_;
}

// Waits until the program seems done with what it was given. The patience limits the silence, not
// the whole wait, since output starts the count anew. With a patience of 1000, a program waiting
// for a key is left after about 30 ms of silence, one waiting with a time limit after 300, and one
// that works silently after 1000.
void ChildTerminal::settle(int patience_ms) {
  auto quiet_since = Clock::now();
  for (;;) {
    if (take_output(10)) {
      quiet_since = Clock::now();
      continue;
    }
    if (ended()) return;
    const auto quiet = Clock::now() - quiet_since;
    // A program that waits with a time limit may yet act on its own (an
    // editor after Esc): it is given longer.
    if (quiet >= std::chrono::milliseconds(30) && pty_unread_input(master_) == 0) {
      const InputWait wait = pty_program_waits_for_input(master_);
      if (wait == InputWait::forever) return;
      if (wait == InputWait::for_a_time && quiet >= std::chrono::milliseconds(300)) return;
    }
    if (quiet >= std::chrono::milliseconds(patience_ms)) return;
  }
}

void ChildTerminal::write_to_child(const char* bytes, size_t n) {
  while (n > 0 && master_ >= 0) {
    const ssize_t w = ::write(master_, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    // The child may itself be stuck writing to a full pty; taking its output lets it go on and
    // read.
    if (w < 0 && errno == EAGAIN) {
      // The child reads too slowly: what it wrote meanwhile is shown.
      take_output(10);
      continue;
    }
    if (w <= 0) return;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
}

// Gives the bytes send_key would send, without a child being needed. They follow the modes the
// program has set: Up is ESC [A, or ESC O A with application cursor keys. capture_ points at a
// local string and so must be cleared before the return.
std::string ChildTerminal::key_bytes(int code) {
  make_vterm();
  std::string bytes;
  capture_ = &bytes;
  send_key(code);
  capture_ = nullptr;
  return bytes;
}

// The low byte of the code is the character, the high byte the scan code: 0x4800 is Up, 0x1E61 the
// letter a. Enter, Backspace, Tab and Esc are tested first, or their characters would go out as
// plain control bytes. A code that matches nothing sends nothing.
void ChildTerminal::send_key(int code) {
  if (!vt_) return;
  const int ascii = code & 0xFF, scan = (code >> 8) & 0xFF;
  const auto none = VTERM_MOD_NONE;
  if (ascii == 0x0D) return vterm_keyboard_key(vt_, scan == 0xE0 ? VTERM_KEY_KP_ENTER : VTERM_KEY_ENTER, none);
  if (scan == 0x0E) return vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, ascii == 0x7F ? VTERM_MOD_CTRL : none);
  if (code == 0x0F09) return vterm_keyboard_key(vt_, VTERM_KEY_TAB, none);
  if (code == 0x011B) return vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, none);
  if (ascii != 0 && ascii != 0xE0) {
    if (ascii < 32 || ascii == 127) {
      const char byte = static_cast<char>(ascii);
      // This byte does not pass through libvterm and its output callback, so the capture is looked
      // after here as well.
      if (capture_)
        capture_->push_back(byte);
      else
        write_to_child(&byte, 1);
      return;
    }
    return vterm_keyboard_unichar(vt_, cp437_char(static_cast<unsigned char>(ascii)), none);
  }
  for (const ExtendedKey& k : extended_keys)
    if (k.scan == scan) return vterm_keyboard_key(vt_, k.key, static_cast<VTermModifier>(k.mod));
  int n, mod;
  if (function_key(scan, n, mod))
    return vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), static_cast<VTermModifier>(mod));
  if (char c = alt_character(scan)) return vterm_keyboard_unichar(vt_, static_cast<unsigned char>(c), VTERM_MOD_ALT);
}

// The terminal's cells on the text screen: characters in code page 437,
// colours the nearest of the sixteen (backgrounds of the first eight).
void ChildTerminal::show_screen() {
  dirty_ = false;
  for (int r = 0; r < text_rows; ++r)
    for (int c = 0; c < text_columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(vts_, VTermPos{r, c}, &cell);
      const uint32_t ch = cell.chars[0];
      int code = ch == 0 ? ' ' : unicode_to_cp437(ch);
      if (code < 0) code = '?';
      int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? 7 : vga_colour(vts_, cell.fg, 16);
      int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? 0 : vga_colour(vts_, cell.bg, 8);
      // Bold comes before the swap: bold default text in reverse goes from 7 on 0 to 15 on 0, then
      // to 0 on 7, as the background keeps only three bits.
      if (cell.attrs.bold && fg < 8) fg += 8;
      if (cell.attrs.reverse) {
        const int t = fg;
        fg = bg;
        bg = t & 7;
      }
      screen.text_chars[r][c] = static_cast<uint8_t>(code);
      screen.text_attrs[r][c] = static_cast<uint8_t>(fg | bg << 4);
    }
  screen.cursor_row = cursor_visible_ ? cursor_row_ : -1;
  screen.cursor_column = cursor_column_;
  ++screen.generation;
}

// A utility's words over the picture: UTF-8 as code page 437, tabs as
// blanks, escape sequences left out; the console obeys the rest.
void ChildTerminal::write_over_picture(const char* bytes, size_t n) {
  SavedDrawingState kept;
  set_colours(15, 0);
  // A sequence or character cut off by the end of a read stays in pending_ for the next call:
  // after ESC [3 the loop breaks with `at` on the ESC, and a following 1m completes it.
  pending_.append(bytes, n);
  std::string out;
  size_t at = 0;
  while (at < pending_.size()) {
    const unsigned char c = static_cast<unsigned char>(pending_[at]);
    if (c == 0x1B) {
      // ESC [ parameters final, or ESC and one more byte.
      size_t end = at + 1;
      if (end >= pending_.size()) break;
      if (pending_[end] == '[') {
        ++end;
        while (end < pending_.size() && !(pending_[end] >= 0x40 && pending_[end] <= 0x7E)) ++end;
        if (end >= pending_.size()) break;
      }
      at = end + 1;
      continue;
    }
    if (c == '\t') {
      // Tab stops lie every 8 columns, and text still in `out` counts as well: from column 1 with
      // three letters waiting, 5 blanks are added.
      const int spaces = 8 - (console_column() - 1 + static_cast<int>(out.size())) % 8;
      out.append(static_cast<size_t>(spaces), ' ');
      ++at;
      continue;
    }
    if (c < 0x80) {
      if (c >= 32 || c == 7 || c == 8 || c == 10 || c == 13) out += static_cast<char>(c);
      ++at;
      continue;
    }
    // A UTF-8 character, when it is complete; a byte that is no UTF-8 stands for itself.
    const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (need > 1 && at + need > pending_.size()) break;
    size_t next = at;
    const char32_t u = next_utf8(pending_, next);
    const int code = u == 0xFFFD ? -1 : unicode_to_cp437(u);
    // A stray byte goes out unchanged and only that byte is passed over. A valid character is
    // converted, é (C3 A9) to 0x82, or becomes a question mark when the code page lacks it.
    if (u == 0xFFFD) {
      out += static_cast<char>(c);
      ++at;
    } else {
      out += static_cast<char>(code < 0 ? '?' : code);
      at = next;
    }
    // Written out at each newline, so that a tab after it is counted from where the console then
    // stands.
    if (out.find('\n') != std::string::npos || out.size() > 64) {
      console_write(out);
      out.clear();
    }
  }
  pending_.erase(0, at);
  console_write(out);
}

}  // namespace vellux::platform
