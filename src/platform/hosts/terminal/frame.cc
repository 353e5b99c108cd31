#include "platform/hosts/terminal/frame.hh"

#include <algorithm>

#include "platform/codepage.hh"
#include "platform/screen.hh"

namespace vellux::platform {

namespace {

// Digits come out lowest first and are appended in reverse. The do loop runs once even for 0,
// which gives "0", and a 32-bit value needs at most 10 of the 12 places.
void append_number(std::string& out, unsigned n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) out += digits[--count];
}

void append_rgb(std::string& out, uint32_t rgb) {
  append_number(out, rgb >> 16 & 255);
  out += ';';
  append_number(out, rgb >> 8 & 255);
  out += ';';
  append_number(out, rgb & 255);
}

constexpr uint32_t any_colour = 0xFF000000;
// A colour sent as the terminal's palette entry of this palette index.
constexpr uint32_t entry_colour = 0x01000000;

// Moves the cursor from (from_row, from_column) to (row, column): the
// shortest of an absolute move and the relative ones (CR, LF, CUU, CUF,
// CUB); a column of -1 is not known. An absolute move where they tie.
void append_move(std::string& out, int from_row, int from_column, int row, int column) {
  auto sequence = [](unsigned n, char final) {
    std::string s = "\x1b[";
    if (n != 1) append_number(s, n);
    s += final;
    return s;
  };
  auto across = [&](int from, int to) -> std::string {
    if (to == from) return {};
    return to > from ? sequence(static_cast<unsigned>(to - from), 'C') : sequence(static_cast<unsigned>(from - to), 'D');
  };
  // Row 1 and column 1 are the defaults, left out.
  std::string best = "\x1b[";
  if (row > 0) append_number(best, static_cast<unsigned>(row + 1));
  if (column > 0) {
    best += ';';
    append_number(best, static_cast<unsigned>(column + 1));
  }
  best += 'H';
  auto consider = [&](std::string s) {
    if (s.size() < best.size()) best = std::move(s);
  };
  if (from_row >= 0) {
    std::string vertical;
    if (row > from_row && row - from_row <= 3) vertical.assign(static_cast<size_t>(row - from_row), '\n');
    else if (row > from_row) vertical = sequence(static_cast<unsigned>(row - from_row), 'B');
    else if (row < from_row) vertical = sequence(static_cast<unsigned>(from_row - row), 'A');
    if (from_column >= 0) consider(vertical + across(from_column, column));
    consider("\r" + vertical + across(0, column));
  }
  out += best;
}

// Characters that every terminal draws one column wide; after any other the
// cursor's column is not trusted and the next cell is addressed afresh.
bool surely_narrow(char32_t c) {
  return c < 0x7F || (c >= 0xA0 && c < 0x100) || (c >= 0x2500 && c < 0x25A0);
}

}  // namespace

Palette dac_palette() {
  Palette p;
  for (int i = 0; i < 16; ++i) {
    uint8_t r, g, b;
    dac_rgb8(i, r, g, b);
    p[i] = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
  }
  return p;
}

Palette start_palette() {
  static constexpr Palette start = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return start;
}

// Red and blue trade places while the brightness bit stays: 9 becomes 4 + 8 = 12.
int terminal_colour(int index) {
  static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // VGA blue is ANSI 4, red 1 ...
  return ansi[index & 7] | (index & 8);
}

namespace {

// rgb:RR/GG/BB
void append_colour_spec(std::string& out, uint32_t rgb) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "rgb:";
  for (int shift : {16, 8, 0}) {
    const unsigned v = rgb >> shift & 255;
    out += hex[v >> 4];
    out += hex[v & 15];
    if (shift) out += '/';
  }
}

}  // namespace

std::string palette_sequence(const Palette& palette, const Palette* shown) {
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (shown && (*shown)[i] == palette[i]) continue;
    out += out.empty() ? "\x1b]4;" : ";";
    append_number(out, static_cast<unsigned>(terminal_colour(i)));
    out += ';';
    append_colour_spec(out, palette[i]);
  }
  if (!out.empty()) out += "\x1b\\";
  return out;
}

std::string default_colours_sequence(uint32_t fg, uint32_t bg) {
  std::string out = "\x1b]10;";
  append_colour_spec(out, fg);
  out += "\x1b\\\x1b]11;";
  append_colour_spec(out, bg);
  out += "\x1b\\";
  return out;
}

uint32_t FrameWriter::colour(uint8_t index) const {
  // In palette mode a colour is kept as its palette index.
  static const Palette start = start_palette();
  const int i = index & 15;
  if (use_palette_) return static_cast<uint32_t>(i);
  if (start_colours_ && (*palette_)[i] == start[i]) return entry_colour | static_cast<uint32_t>(i);
  return (*palette_)[i];
}

// A blank shows no ink: its foreground and boldness are whatever the
// terminal has at hand.
FrameWriter::Shown FrameWriter::shown_of(const TerminalCell& c) const {
  if (c.ch == U' ' && !c.underline) return Shown{c.ch, any_colour, colour(c.bg), false, false};
  return Shown{c.ch, colour(c.fg), colour(c.bg), c.bold, c.underline};
}

bool FrameWriter::same_look(const Shown& s) const {
  if (!state_known_ || s.bg != state_.bg || s.underline != state_.underline) return false;
  return s.fg == any_colour || (s.fg == state_.fg && s.bold == state_.bold);
}

void FrameWriter::set_state(const Shown& want, std::string& out) {
  auto add = [](std::string& codes, const char* code) {
    if (!codes.empty()) codes += ';';
    codes += code;
  };
  auto add_colour = [&](std::string& codes, uint32_t c, bool background) {
    if (!use_palette_ && !(c & entry_colour)) {
      add(codes, background ? "48;2" : "38;2");
      codes += ';';
      append_rgb(codes, c);
      return;
    }
    const int t = terminal_colour(static_cast<int>(c & 15));
    if (!codes.empty()) codes += ';';
    append_number(codes, static_cast<unsigned>((t < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (t & 7)));
  };
  // What changes from the state as it is.
  const bool blank = want.fg == any_colour;
  uint32_t fg = blank ? (state_known_ ? state_.fg : colour(0)) : want.fg;
  bool bold = blank ? state_known_ && state_.bold : want.bold;
  std::string codes;
  if (!state_known_) {
    add(codes, "0");
    if (bold) add(codes, "1");
    if (want.underline) add(codes, "4");
  } else {
    if (bold != state_.bold) add(codes, bold ? "1" : "22");
    if (want.underline != state_.underline) add(codes, want.underline ? "4" : "24");
  }
  if (!state_known_ || fg != state_.fg) add_colour(codes, fg, false);
  if (!state_known_ || want.bg != state_.bg) add_colour(codes, want.bg, true);
  bool reset = false;
  // Or all from SGR 0, with the terminal's default colours where they are two
  // of its entries: SGR 0 alone (ESC [ m) gives both.
  if (use_palette_ && default_fg_ >= 0) {
    const uint32_t fg0 = static_cast<uint32_t>(default_fg_), bg0 = static_cast<uint32_t>(default_bg_);
    const uint32_t reset_fg = blank ? fg0 : want.fg;
    const bool reset_bold = !blank && want.bold;
    std::string from_reset;
    if (reset_bold) add(from_reset, "1");
    if (want.underline) add(from_reset, "4");
    if (reset_fg != fg0) add_colour(from_reset, reset_fg, false);
    if (want.bg != bg0) add_colour(from_reset, want.bg, true);
    if (!from_reset.empty()) from_reset = "0;" + from_reset;
    if (codes.empty() ? false : from_reset.size() < codes.size()) {
      codes = from_reset;
      fg = reset_fg;
      bold = reset_bold;
      reset = true;
    }
  }
  if (!codes.empty() || reset) {
    out += "\x1b[";
    out += codes;
    out += 'm';
  }
  state_ = {0, fg, want.bg, bold, want.underline};
  state_known_ = true;
}

// Moves to the cell and writes it.
void FrameWriter::put(int i, const Shown& want, std::string& out) {
  const int row = i / width_, column = i % width_;
  if (row != cursor_row_ || column != cursor_column_) {
    const int gap = cursor_column_ < 0 ? 0 : column - cursor_column_;
    bool rewrite = row == cursor_row_ && gap > 0 && gap <= 4;
    for (int k = cursor_column_; rewrite && k < column; ++k) {
      const Shown& s = shown_[static_cast<size_t>(row * width_ + k)];
      rewrite = s.ch < 0x7F && same_look(s);
    }
    if (rewrite) {
      // Cheaper to write the unchanged cells between again than to move.
      for (int k = cursor_column_; k < column; ++k) out += static_cast<char>(shown_[static_cast<size_t>(row * width_ + k)].ch);
    } else {
      append_move(out, cursor_row_, cursor_column_, row, column);
    }
  }
  if (!same_look(want)) set_state(want, out);
  append_utf8(out, want.ch);
  shown_[static_cast<size_t>(i)] = want;
  cursor_row_ = row;
  cursor_column_ = surely_narrow(want.ch) && column + 1 < width_ ? column + 1 : -1;
}

// The terminal's cursor where it was asked for, in its shape, shown or
// hidden.
void FrameWriter::place_cursor(std::string& out) {
  const bool show = want_row_ >= 0 && want_row_ < height_ && want_column_ >= 0 && want_column_ < width_;
  if (!show) {
    if (cursor_shown_ != 0) out += "\x1b[?25l";
    cursor_shown_ = 0;
    return;
  }
  if (cursor_shape_ && cursor_bar_ != want_bar_) {
    out += want_bar_ ? "\x1b[4 q" : "\x1b[2 q";  // steady underline, steady block
    cursor_bar_ = want_bar_;
  }
  if (want_row_ != cursor_row_ || want_column_ != cursor_column_) {
    append_move(out, cursor_row_, cursor_column_, want_row_, want_column_);
    cursor_row_ = want_row_;
    cursor_column_ = want_column_;
  }
  if (cursor_shown_ != 1) out += "\x1b[?25h";
  cursor_shown_ = 1;
}

void FrameWriter::scroll(const TerminalCell* cells, std::string& out) {
  // Rows that moved up (or down) by one as a whole, at least this many: the
  // terminal scrolls them itself within a scrolling region (DECSTBM, SU/SD),
  // and only what differs after is written.
  constexpr int least_rows = 3;
  auto same = [&](int want_row, int shown_row) {
    for (int c = 0; c < width_; ++c)
      if (!(shown_of(cells[want_row * width_ + c]) == shown_[static_cast<size_t>(shown_row * width_ + c)])) return false;
    return true;
  };
  int best_first = 0, best_count = 0, best_by = 0;
  for (int by : {1, -1}) {
    int first = 0, count = 0;
    for (int row = 0; row <= height_; ++row) {
      const bool moved = row < height_ && row + by >= 0 && row + by < height_ && same(row, row + by) && !same(row, row);
      if (moved) {
        if (!count) first = row;
        ++count;
      } else {
        if (count > best_count) best_first = first, best_count = count, best_by = by;
        count = 0;
      }
    }
  }
  if (best_count < least_rows) return;
  // The region holds the moved rows and the row that comes in.
  const int top = best_by > 0 ? best_first : best_first - 1;
  const int bottom = top + best_count;
  const int freed = best_by > 0 ? bottom : top;
  // Where the terminal fills the new row with the background set, the
  // background most of its cells want.
  Shown fill{unknown_char};
  if (erase_colour_) {
    uint32_t best_bg = 0;
    int best_n = 0;
    for (int c = 0; c < width_; ++c) {
      const uint32_t bg = shown_of(cells[freed * width_ + c]).bg;
      int n = 0;
      for (int k = 0; k < width_; ++k) n += shown_of(cells[freed * width_ + k]).bg == bg;
      if (n > best_n) best_bg = bg, best_n = n;
      if (best_n * 2 > width_) break;
    }
    fill = Shown{U' ', any_colour, best_bg, false, false};
    if (!same_look(fill)) set_state(fill, out);
  }
  out += "\x1b[";
  append_number(out, static_cast<unsigned>(top + 1));
  if (bottom + 1 < height_) {  // the last row is the default
    out += ';';
    append_number(out, static_cast<unsigned>(bottom + 1));
  }
  out += best_by > 0 ? "r\x1b[S\x1b[r" : "r\x1b[T\x1b[r";
  // Setting and clearing the region puts the cursor home.
  cursor_row_ = 0;
  cursor_column_ = 0;
  const auto row_at = [&](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>(row * width_); };
  if (best_by > 0) std::copy(row_at(top + 1), row_at(bottom + 1), row_at(top));
  else std::copy_backward(row_at(top), row_at(bottom), row_at(bottom + 1));
  std::fill(row_at(freed), row_at(freed + 1), fill);
}

void FrameWriter::write(const TerminalCell* cells, int width, int height, const Palette& palette, std::string& out) {
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    shown_.assign(static_cast<size_t>(width) * height, Shown{});
    valid_ = false;
  }
  palette_ = &palette;
  if (valid_) scroll(cells, out);
  changed_.clear();
  for (int i = 0; i < width * height; ++i)
    if (!valid_ || !(shown_[static_cast<size_t>(i)] == shown_of(cells[i]))) changed_.push_back(i);

  // A frame of few cells (a key's) away from where the cursor goes (the
  // status line's numbers): those on the cursor's row first, then the
  // others between a save of the cursor and drawing state (DECSC) and its
  // restore (DECRC), which is shorter than a move back and a colour change,
  // where it is.
  constexpr size_t few_cells = 128;
  const bool cursor_on_grid = want_row_ >= 0 && want_row_ < height && want_column_ >= 0 && want_column_ < width;
  if (valid_ && state_known_ && cursor_on_grid && changed_.size() <= few_cells) {
    const std::vector<Shown> before = shown_;
    const Pen start = pen();
    const int shown_before = cursor_shown_, bar_before = cursor_bar_;
    std::string plain;
    for (int i : changed_) put(i, shown_of(cells[i]), plain);
    place_cursor(plain);
    const Pen plain_end = pen();
    const int shown_after = cursor_shown_, bar_after = cursor_bar_;
    std::string saved;
    shown_ = before;
    set_pen(start);
    cursor_shown_ = shown_before;
    cursor_bar_ = bar_before;
    bool off_row = false;
    for (int i : changed_)
      if (i / width == want_row_) put(i, shown_of(cells[i]), saved);
      else off_row = true;
    if (off_row) {
      saved += "\x1b" "7";
      const Pen mark = pen();
      for (int i : changed_)
        if (i / width != want_row_) put(i, shown_of(cells[i]), saved);
      saved += "\x1b" "8";
      set_pen(mark);
      place_cursor(saved);
    }
    if (off_row && saved.size() < plain.size()) {
      out += saved;
    } else {
      // The shown cells are the same either way.
      set_pen(plain_end);
      cursor_shown_ = shown_after;
      cursor_bar_ = bar_after;
      out += plain;
    }
    valid_ = true;
    return;
  }
  for (int i : changed_) put(i, shown_of(cells[i]), out);
  place_cursor(out);
  valid_ = true;
}

}  // namespace vellux::platform
