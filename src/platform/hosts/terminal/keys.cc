#include "platform/hosts/terminal/keys.hh"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "platform/codepage.hh"
#include "platform/input.hh"
#include "platform/keys.hh"

namespace vellux::platform {

namespace {

constexpr unsigned char esc = 0x1B;
constexpr size_t longest_sequence = 64;

// A key as the decoder finds it: a physical key and its modifiers, or, for a
// character that no key of the US layout gives, its code page 437 code.
struct Press {
  Key key = Key::none;
  int mods = 0;
  int code = 0;          // when key is none
  bool suspend = false;  // Ctrl+Z
  bool paste = false;    // Ctrl+Shift+V
};

// A decoding, with the key press it found (so that an Esc before it can
// add Alt).
struct Step {
  Decoded d;
  bool is_press = false;
  Press press;
};

Step done(size_t length, TerminalInput input) { return {{DecodeStatus::complete, length, input}}; }
Step ignored(size_t length) { return done(length, TerminalInput{}); }
Step partial() { return {{DecodeStatus::partial, 0, {}}}; }
Step no_match() { return {{DecodeStatus::no_match, 0, {}}}; }

Step pressed(size_t length, const Press& p) {
  TerminalInput in;
  if (p.suspend) {
    in.kind = TerminalInput::suspend;
  } else if (p.paste) {
    in.kind = TerminalInput::paste_request;
  } else {
    int code = p.key == Key::none ? (p.mods & (mod_alt | mod_ctrl) ? 0 : p.code) : bios_code(p.key, p.mods);
    if (code) {
      in.kind = TerminalInput::key;
      in.code = code;
    }
  }
  Step s = done(length, in);
  s.is_press = true;
  s.press = p;
  return s;
}

// The modifier parameter of xterm and kitty: 1 + Shift 1 + Alt 2 + Ctrl 4
// (higher bits, Super and the locks, are left out).
int modifiers_of(int param) {
  if (param < 2) return 0;
  const int bits = param - 1;
  return (bits & 1 ? mod_shift : 0) | (bits & 2 ? mod_alt : 0) | (bits & 4 ? mod_ctrl : 0);
}

// The US-layout key of an ASCII character, and whether it is the shifted one.
bool key_of_char(int c, Press& p) {
  switch (c) {
    case 8: case 127: p.key = Key::backspace; return true;
    case 9: p.key = Key::tab; return true;
    case 13: p.key = Key::enter; return true;
    case 27: p.key = Key::esc; return true;
    case 32: p.key = Key::space; return true;
    default: break;
  }
  if (c <= 32 || c >= 127) return false;
  for (int k = static_cast<int>(Key::a); k <= static_cast<int>(Key::slash); ++k) {
    const Key key = static_cast<Key>(k);
    if ((bios_code(key, 0) & 255) == c) {
      p.key = key;
      return true;
    }
    if ((bios_code(key, mod_shift) & 255) == c) {
      p.key = key;
      p.mods |= mod_shift;
      return true;
    }
  }
  return false;
}

// A key that the terminal names by its character and modifiers
// (modifyOtherKeys, kitty): the character of the unshifted key, or the
// shifted one with Shift.
Press char_key(int c, int mods) {
  Press p;
  p.mods = mods;
  if (c == 'z' && mods == mod_ctrl) {
    p.suspend = true;
    return p;
  }
  if ((c == 'v' || c == 'V') && mods == (mod_ctrl | mod_shift)) {
    p.paste = true;
    return p;
  }
  // The kitty protocol's own numbers for the keypad.
  static constexpr Key keypad[] = {
      Key::kp0, Key::kp1, Key::kp2, Key::kp3, Key::kp4, Key::kp5, Key::kp6, Key::kp7,
      Key::kp8, Key::kp9, Key::kp_period, Key::kp_divide, Key::kp_multiply, Key::kp_minus,
      Key::kp_plus, Key::kp_enter, Key::equals, Key::comma, Key::left, Key::right, Key::up,
      Key::down, Key::page_up, Key::page_down, Key::home, Key::end, Key::insert, Key::del};
  if (c >= 57399 && c < 57399 + static_cast<int>(std::size(keypad))) {
    p.key = keypad[c - 57399];
    return p;
  }
  if (c == 57427) {  // keypad 5 with Num Lock off
    p.key = Key::kp5;
    if (!(mods & (mod_ctrl | mod_alt))) p.mods |= mod_shift;
    return p;
  }
  if (key_of_char(c, p)) return p;
  if (c >= 128 && !(mods & (mod_ctrl | mod_alt))) {
    const int cp = unicode_to_cp437(static_cast<char32_t>(c));
    if (cp > 0) p.code = bios_code_for_char(static_cast<unsigned char>(cp));
  }
  return p;
}

// One byte that is not part of a sequence.
Press byte_key(unsigned char c, const DecodeOptions& options) {
  Press p;
  if (c == 0x08 || c == 0x7F) {
    p.key = Key::backspace;
    if (c != options.backspace) p.mods = mod_ctrl;
    return p;
  }
  switch (c) {
    case 0x00: p.key = Key::d2; p.mods = mod_ctrl; return p;
    case 0x09: p.key = Key::tab; return p;
    case 0x0A: p.key = Key::enter; p.mods = mod_ctrl; return p;
    case 0x0D: p.key = Key::enter; return p;
    case 0x1A: p.suspend = true; return p;
    case 0x1B: p.key = Key::esc; return p;
    case 0x1C: p.key = Key::backslash; p.mods = mod_ctrl; return p;
    case 0x1D: p.key = Key::right_bracket; p.mods = mod_ctrl; return p;
    case 0x1E: p.key = Key::d6; p.mods = mod_ctrl; return p;
    case 0x1F: p.key = Key::minus; p.mods = mod_ctrl; return p;
    default: break;
  }
  if (c < 0x20) {
    p.key = static_cast<Key>(static_cast<int>(Key::a) + c - 1);
    p.mods = mod_ctrl;
    return p;
  }
  key_of_char(c, p);
  return p;
}

// A UTF-8 character: its length, 0 when more bytes are needed, -1 when the
// bytes are not UTF-8.
int utf8_char(std::string_view b, char32_t& out) {
  const unsigned char lead = static_cast<unsigned char>(b[0]);
  int n = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : -1;
  if (lead >= 0xF5 || n < 0) return -1;
  char32_t c = lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if (static_cast<size_t>(i) >= b.size()) return 0;
    const unsigned char next = static_cast<unsigned char>(b[i]);
    if ((next & 0xC0) != 0x80) return -1;
    c = c << 6 | (next & 0x3F);
  }
  out = c;
  return n;
}

// A control sequence: ESC [ (or ESC O), parameters with sub-parameters,
// intermediates and a final byte.
struct Sequence {
  static constexpr int max_params = 6, max_sub = 3;
  int params[max_params][max_sub];
  int count = 0;        // parameters given
  char marker = 0;      // '<', '=', '>' or '?' before the parameters
  char intermediate = 0;
  char final = 0;
  size_t length = 0;    // bytes, introducer included

  int param(int i, int fallback = -1) const { return i < count && params[i][0] >= 0 ? params[i][0] : fallback; }
  int sub(int i, int j) const { return i < count ? params[i][j] : -1; }
};

enum class Parse { ok, partial, cancelled };

Parse parse_sequence(std::string_view b, Sequence& s) {
  for (auto& p : s.params)
    for (int& v : p) v = -1;
  size_t at = 2;
  int sub = 0;
  bool any = false;
  if (at < b.size() && (b[at] == '<' || b[at] == '=' || b[at] == '>' || b[at] == '?')) s.marker = b[at++];
  for (;; ++at) {
    if (at >= b.size()) return Parse::partial;
    if (at >= longest_sequence) {
      s.length = at;
      return Parse::cancelled;
    }
    const unsigned char c = static_cast<unsigned char>(b[at]);
    if (c >= '0' && c <= '9') {
      if (!any) s.count = s.count ? s.count : 1;
      any = true;
      int& v = s.params[s.count - 1][sub];
      if (s.count <= Sequence::max_params) v = (v < 0 ? 0 : v) * 10 + (c - '0');
      if (v > 1000000) v = 1000000;
    } else if (c == ';') {
      if (!any) s.count = 1;
      any = true;
      if (s.count < Sequence::max_params) ++s.count;
      sub = 0;
    } else if (c == ':') {
      if (!any) s.count = 1;
      any = true;
      if (sub + 1 < Sequence::max_sub) ++sub;
    } else if (c >= 0x3C && c <= 0x3F) {
      // a marker out of place: part of a sequence we do not know
    } else if (c >= 0x20 && c <= 0x2F) {
      s.intermediate = static_cast<char>(c);
    } else if (c >= 0x40 && c <= 0x7E) {
      s.final = static_cast<char>(c);
      s.length = at + 1;
      return Parse::ok;
    } else {
      s.length = at;  // a control byte or another Esc cuts the sequence short
      return Parse::cancelled;
    }
  }
}

// The keys of the letter finals: CSI 1;m A, SS3 P, ...
bool letter_key(char final, Press& p) {
  switch (final) {
    case 'A': p.key = Key::up; return true;
    case 'B': p.key = Key::down; return true;
    case 'C': p.key = Key::right; return true;
    case 'D': p.key = Key::left; return true;
    case 'H': p.key = Key::home; return true;
    case 'F': p.key = Key::end; return true;
    case 'P': p.key = Key::f1; return true;
    case 'Q': p.key = Key::f2; return true;
    case 'R': p.key = Key::f3; return true;
    case 'S': p.key = Key::f4; return true;
    case 'E':  // keypad 5 with Num Lock off
      p.key = Key::kp5;
      if (!(p.mods & (mod_ctrl | mod_alt))) p.mods |= mod_shift;
      return true;
    default: return false;
  }
}

// The keys of CSI n ~.
Key tilde_key(int n) {
  switch (n) {
    case 1: case 7: return Key::home;
    case 2: return Key::insert;
    case 3: return Key::del;
    case 4: case 8: return Key::end;
    case 5: return Key::page_up;
    case 6: return Key::page_down;
    case 11: return Key::f1;
    case 12: return Key::f2;
    case 13: return Key::f3;
    case 14: return Key::f4;
    case 15: return Key::f5;
    case 17: return Key::f6;
    case 18: return Key::f7;
    case 19: return Key::f8;
    case 20: return Key::f9;
    case 21: return Key::f10;
    case 23: return Key::f11;
    case 24: return Key::f12;
    default: return Key::none;
  }
}

// Mouse reports: SGR (CSI < b;x;y M or m) and the old form CSI M b x y;
// nothing when the sequence is none.
std::optional<Step> mouse_report(const Sequence& s, std::string_view b, const DecodeOptions& options) {
  TerminalInput in;
  const size_t n = s.length;
  if (s.marker == '<' && (s.final == 'M' || s.final == 'm')) {
    in.kind = TerminalInput::mouse;
    in.button = s.param(0, 0);
    in.x = s.param(1, 1);
    in.y = s.param(2, 1);
    in.release = s.final == 'm';
    return done(n, in);
  }
  if (s.final == 'M' && !s.marker && s.count == 0) {
    if (b.size() < n + 3) return options.at_end ? ignored(b.size()) : partial();
    in.kind = TerminalInput::mouse;
    in.button = static_cast<unsigned char>(b[n]) - 32;
    in.x = static_cast<unsigned char>(b[n + 1]) - 32;
    in.y = static_cast<unsigned char>(b[n + 2]) - 32;
    in.release = (in.button & 3) == 3 && !(in.button & 32);
    return done(n + 3, in);
  }
  return std::nullopt;
}

// Answers to the queries of the host (CSI ? ... and the cell size, CSI 6 ; h ; w t).
Step query_reply(const Sequence& s) {
  TerminalInput in;
  const size_t n = s.length;
  if (s.marker == '?') {
    if (s.final == 'u') {
      in.kind = TerminalInput::kitty_flags;
      in.code = s.param(0, 0);
      return done(n, in);
    }
    if (s.final == 'c') {
      in.kind = TerminalInput::attributes;
      return done(n, in);
    }
    if (s.final == 'y' && s.intermediate == '$') {
      in.kind = TerminalInput::mode_report;
      in.code = s.param(0, 0);
      in.value = s.param(1, 0);
      return done(n, in);
    }
    return ignored(n);
  }
  if (s.param(0) != 6) return ignored(n);
  in.kind = TerminalInput::cell_pixels;
  in.y = s.param(1, 0);
  in.x = s.param(2, 0);
  return done(n, in);
}

// A key: the final byte names it, the parameters add the modifiers.
Step key_sequence(const Sequence& s, std::string_view b, const DecodeOptions& options) {
  const size_t n = s.length;
  Press p;
  switch (s.final) {
    case 'u': {  // kitty: CSI code[:shifted[:base]] ; mods[:event] u
      if (s.sub(1, 1) == 3) return ignored(n);  // a key let go
      const int base = s.sub(0, 2);
      const int code = base > 0 && base < 128 ? base : s.param(0, 0);
      return pressed(n, char_key(code, modifiers_of(s.param(1, 1))));
    }
    case '~': {
      const int number = s.param(0, 0);
      if (number == 27) return pressed(n, char_key(s.param(2, 0), modifiers_of(s.param(1, 1))));
      if (s.sub(1, 1) == 3) return ignored(n);
      p.key = tilde_key(number);
      p.mods = modifiers_of(s.param(1, 1));
      return p.key == Key::none ? ignored(n) : pressed(n, p);
    }
    // rxvt: CSI n ^ (Ctrl), CSI n $ (Shift), CSI n @ (Ctrl+Shift).
    case '^': case '$': case '@':
      p.key = tilde_key(s.param(0, 0));
      p.mods = s.final == '^' ? mod_ctrl : s.final == '$' ? mod_shift : mod_ctrl | mod_shift;
      return p.key == Key::none ? ignored(n) : pressed(n, p);
    case 'Z':
      p.key = Key::tab;
      p.mods = modifiers_of(s.param(1, 1)) | mod_shift;
      return pressed(n, p);
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift+arrows
      p.mods = mod_shift;
      letter_key(static_cast<char>(s.final - 'a' + 'A'), p);
      return pressed(n, p);
    case '[':  // the Linux console's F1..F5: ESC [ [ A..E
      if (s.count) return ignored(n);
      if (b.size() <= n) return options.at_end ? ignored(n) : partial();
      if (b[n] < 'A' || b[n] > 'E') return ignored(n);
      p.key = static_cast<Key>(static_cast<int>(Key::f1) + (b[n] - 'A'));
      return pressed(n + 1, p);
    case 'R':  // F3 only with a modifier; a cursor report is never asked for
      if (s.param(0) != 1 || s.count != 2) return ignored(n);
      [[fallthrough]];
    default:
      if (s.sub(1, 1) == 3) return ignored(n);
      p.mods = modifiers_of(s.param(1, 1));
      return letter_key(s.final, p) ? pressed(n, p) : ignored(n);
  }
}

Step csi(std::string_view b, const DecodeOptions& options) {
  Sequence s;
  switch (parse_sequence(b, s)) {
    case Parse::partial:
      if (!options.at_end) return partial();
      return b.size() == 2 ? pressed(2, {Key::left_bracket, mod_alt}) : ignored(b.size());
    case Parse::cancelled: return ignored(s.length);
    case Parse::ok: break;
  }
  if (std::optional<Step> mouse = mouse_report(s, b, options)) return *mouse;
  if (s.marker == '?' || (!s.marker && !s.intermediate && s.final == 't')) return query_reply(s);
  if (s.marker || s.intermediate) return ignored(s.length);
  return key_sequence(s, b, options);
}

// ESC O x: the application cursor and keypad keys, F1..F4; some terminals
// put a modifier between (ESC O 5 P).
Step ss3(std::string_view b, const DecodeOptions& options) {
  if (b.size() < 3) return options.at_end ? pressed(2, {Key::o, mod_alt | mod_shift}) : partial();
  Sequence s;
  Parse parsed = parse_sequence(b, s);
  if (parsed == Parse::partial) return options.at_end ? ignored(b.size()) : partial();
  if (parsed == Parse::cancelled || s.marker || s.intermediate) return ignored(s.length);
  Press p;
  p.mods = modifiers_of(s.count >= 2 ? s.param(1, 1) : s.param(0, 1));
  const char f = s.final;
  if (letter_key(f, p)) return pressed(s.length, p);
  if (f >= 'a' && f <= 'd') {  // rxvt Ctrl+arrows
    letter_key(static_cast<char>(f - 'a' + 'A'), p);
    p.mods = mod_ctrl;
    return pressed(s.length, p);
  }
  if (f >= 'p' && f <= 'y') {
    p.key = static_cast<Key>(static_cast<int>(Key::kp0) + (f - 'p'));
    return pressed(s.length, p);
  }
  switch (f) {
    case 'M': p.key = Key::kp_enter; break;
    case 'j': p.key = Key::kp_multiply; break;
    case 'k': p.key = Key::kp_plus; break;
    case 'l': p.key = Key::comma; break;
    case 'm': p.key = Key::kp_minus; break;
    case 'n': p.key = Key::kp_period; break;
    case 'o': p.key = Key::kp_divide; break;
    case 'X': p.key = Key::equals; break;
    default:
      // Not a keypad sequence: Alt+O, and the byte after it on its own.
      if (s.length == 3) return pressed(2, {Key::o, mod_alt | mod_shift});
      return ignored(s.length);
  }
  return pressed(s.length, p);
}

Step after_esc(std::string_view b, const DecodeOptions& options);

// A key or a character without an Esc before it.
Step plain(std::string_view b, const DecodeOptions& options) {
  const unsigned char c = static_cast<unsigned char>(b[0]);
  if (c < 0x80) return pressed(1, byte_key(c, options));
  char32_t u = 0;
  const int n = utf8_char(b, u);
  if (n == 0) return options.at_end ? no_match() : partial();
  if (n < 0) return no_match();
  return pressed(static_cast<size_t>(n), char_key(static_cast<int>(u), 0));
}

// An operating system command the terminal sends (ESC ] ... BEL or ESC \):
// the answer to a palette query, "4;N;rgb:RRRR/GGGG/BBBB", or else nothing.
// Not one while no end has come in the first bytes: then it is Alt+].
constexpr size_t longest_osc = 64;

// A clipboard answer, "52;SELECTION;BASE64", of any length up to
// longest_clipboard_answer; only its end is looked for.
Step clipboard_answer(std::string_view b, const DecodeOptions& options) {
  const size_t end = std::min({b.find('\a', 5), b.find('\x1b', 5), b.size(), longest_clipboard_answer});
  TerminalInput in;
  in.kind = TerminalInput::clipboard_text;
  if (end == longest_clipboard_answer) {
    in.value = 1;  // too long: the rest is dropped by the caller
    return done(end, in);
  }
  size_t length;
  if (end == b.size() || (b[end] == '\x1b' && end + 1 == b.size()))
    return options.at_end ? ignored(b.size()) : partial();
  if (b[end] == '\a') length = end + 1;
  else if (b[end + 1] == '\\') length = end + 2;
  else return ignored(end);  // cut short by another sequence: dropped
  const std::string_view body = b.substr(5, end - 5);
  const size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos) return ignored(length);
  in.code = semicolon == 1 ? static_cast<unsigned char>(body[0]) : 0;
  in.text = body.substr(semicolon + 1);
  return done(length, in);
}

Step osc(std::string_view b, const DecodeOptions& options, bool& not_osc) {
  not_osc = false;
  if (b.substr(2, 3) == "52;") return clipboard_answer(b, options);
  size_t end = 2, length = 0;
  for (; end < b.size() && end < longest_osc; ++end) {
    if (b[end] == '\a') {
      length = end + 1;
      break;
    }
    if (b[end] == '\x1b' && end + 1 < b.size() && b[end + 1] == '\\') {
      length = end + 2;
      break;
    }
    if (b[end] == '\x1b' && end + 1 >= b.size() && !options.at_end) return partial();
  }
  if (!length) {
    if (end < longest_osc && !options.at_end) return partial();
    not_osc = true;
    return no_match();
  }
  const std::string_view body = b.substr(2, end - 2);
  unsigned index = 0, r = 0, g = 0, bl = 0;
  char rest = 0;
  const std::string text(body);
  // The colour as 0xRRGGBB, each component in 1 to 4 hexadecimal digits:
  // its top 8 bits.
  auto colour = [&] {
    auto top8 = [&](unsigned v, std::string_view digits) {
      const size_t n = digits.size();
      return n >= 2 ? v >> (4 * (n - 2)) : v * 17;
    };
    const size_t colon = body.find(':');
    const std::string_view rgb = body.substr(colon + 1);
    const size_t s1 = rgb.find('/'), s2 = rgb.find('/', s1 + 1);
    return static_cast<int>((top8(r, rgb.substr(0, s1)) & 255) << 16 | (top8(g, rgb.substr(s1 + 1, s2 - s1 - 1)) & 255) << 8 |
                            (top8(bl, rgb.substr(s2 + 1)) & 255));
  };
  TerminalInput in;
  if (std::sscanf(text.c_str(), "4;%u;rgb:%x/%x/%x%c", &index, &r, &g, &bl, &rest) == 4 && index < 256) {
    in.kind = TerminalInput::palette_colour;
    in.code = static_cast<int>(index);
    in.value = colour();
    return done(length, in);
  }
  if (std::sscanf(text.c_str(), "%u;rgb:%x/%x/%x%c", &index, &r, &g, &bl, &rest) == 4 && (index == 10 || index == 11)) {
    in.kind = TerminalInput::default_colour;
    in.code = static_cast<int>(index);
    in.value = colour();
    return done(length, in);
  }
  return ignored(length);
}

Step after_esc(std::string_view b, const DecodeOptions& options) {
  if (b.size() == 1) return options.at_end ? pressed(1, {Key::esc}) : partial();
  const unsigned char second = static_cast<unsigned char>(b[1]);
  if (second == ']') {
    bool not_osc;
    Step answer = osc(b, options, not_osc);
    if (!not_osc) return answer;
  }
  if (second == '[') return csi(b, options);
  if (second == 'O') return ss3(b, options);
  if (second == esc) {
    // ESC ESC [ A and the like: Alt with a key sequence (rxvt); otherwise
    // two Esc keys.
    if (b.size() == 2) return options.at_end ? pressed(1, {Key::esc}) : partial();
    if (b[2] != '[' && b[2] != 'O') return pressed(1, {Key::esc});
    Step inner = after_esc(b.substr(1), options);
    if (inner.d.status != DecodeStatus::complete) return inner;
    ++inner.d.length;
    if (!inner.is_press || inner.press.suspend) return inner;
    Press p = inner.press;
    p.mods |= mod_alt;
    return pressed(inner.d.length, p);
  }
  // The Linux console's Shift+Tab (Alt+Tab means nothing to the editor).
  if (second == '\t') return pressed(2, {Key::tab, mod_shift});
  // Alt as an Esc prefix: ESC x is Alt+X.
  Step rest = plain(b.substr(1), options);
  if (rest.d.status == DecodeStatus::partial) return rest;
  if (rest.d.status == DecodeStatus::no_match) return pressed(1, {Key::esc});
  if (second >= 0x80) return ignored(1 + rest.d.length);  // Alt with a character no key gives
  Press p = rest.press;
  if (p.suspend) p = {Key::z, mod_ctrl};
  p.mods |= mod_alt;
  return pressed(1 + rest.d.length, p);
}

}  // namespace

Decoded decode_terminal_input(std::string_view bytes, const DecodeOptions& options) {
  if (bytes.empty()) return partial().d;
  if (static_cast<unsigned char>(bytes[0]) == esc) return after_esc(bytes, options).d;
  return plain(bytes, options).d;
}

int mouse_shift_flags(int button) {
  return (button & 4 ? flag_left_shift : 0) | (button & 8 ? flag_alt : 0) | (button & 16 ? flag_ctrl : 0);
}

}  // namespace vellux::platform
