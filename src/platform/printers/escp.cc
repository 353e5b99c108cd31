#include "platform/printers/escp.hh"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vellux::platform {

namespace {

constexpr unsigned char esc = 0x1B;
constexpr int max_form = 22 * escp_inch;

// The switch parameter of ESC W, ESC x, ESC ~ and the like: 0 or '0' off,
// 1 or '1' on; -1 for anything else (the command is then ignored).
int on_off(unsigned char n) {
  if (n == 0 || n == '0') return 0;
  if (n == 1 || n == '1') return 1;
  return -1;
}

}  // namespace

EscpInterpreter::EscpInterpreter() { reset(); }

void EscpInterpreter::reset() {
  line_spacing_ = 60;
  left_ = 0;
  right_ = escp_print_width;
  skip_perforation_ = 0;
  pitch_ = 10;
  condensed_ = false;
  double_width_ = false;
  line_double_width_ = false;
  attributes_ = 0;
  italic_table_ = false;
  upper_controls_printable_ = true;
  default_tabs_ = true;
  tabs_.clear();
  x_ = 0;
}

void EscpInterpreter::feed(std::string_view bytes) {
  feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

void EscpInterpreter::feed(const unsigned char* bytes, size_t n) {
  size_t i = 0;
  while (i < n) {
    if (state_ == State::image) {
      size_t step = static_cast<size_t>(std::min<long long>(skip_, static_cast<long long>(n - i)));
      image_.data.append(reinterpret_cast<const char*>(bytes) + i, step);
      i += step;
      skip_ -= static_cast<long long>(step);
      if (skip_ == 0) end_image();
      continue;
    }
    if (state_ == State::skip) {
      // Bit-image data and the like: passed over in one step.
      size_t step = static_cast<size_t>(std::min<long long>(skip_, static_cast<long long>(n - i)));
      i += step;
      skip_ -= static_cast<long long>(step);
      if (skip_ == 0) state_ = after_skip_;
      continue;
    }
    byte(bytes[i++]);
  }
}

void EscpInterpreter::skip_data(long long n, State after) {
  if (n <= 0) {
    state_ = after;
    return;
  }
  skip_ = n;
  after_skip_ = after;
  state_ = State::skip;
}

void EscpInterpreter::start_skip(long long n) {
  sequence_.clear();
  skip_data(n, State::text);
}

void EscpInterpreter::byte(unsigned char c) {
  switch (state_) {
    case State::text:
      if (c == esc) {
        sequence_.assign(1, static_cast<char>(esc));
        state_ = State::escape;
      } else if (c < 0x20) {
        control(c);
      } else if (c >= 0x80 && c < 0xA0) {
        // The graphics table prints these unless ESC 7 made them controls;
        // the italic table has no characters there.
        if (upper_controls_printable_ && !italic_table_) printable(c, 0);
      } else if (c >= 0xA0 && italic_table_) {
        printable(static_cast<unsigned char>(c - 0x80), escp_italic);
      } else {
        printable(c, 0);
      }
      return;
    case State::escape:
      sequence_ += static_cast<char>(c);
      if (run_sequence()) {
        if (state_ == State::escape) {
          state_ = State::text;
          sequence_.clear();
        }
        if (!refeed_.empty()) {
          std::string again = std::move(refeed_);
          refeed_.clear();
          for (char r : again) byte(static_cast<unsigned char>(r));
        }
      }
      return;
    case State::skip:
      if (--skip_ <= 0) state_ = after_skip_;
      return;
    case State::image:
      image_.data += static_cast<char>(c);
      if (--skip_ <= 0) end_image();
      return;
    case State::user_chars:
      // ESC &: each character is three header bytes (left space, width,
      // right space) and three data bytes per column.
      sequence_ += static_cast<char>(c);
      if (sequence_.size() == 3) {
        int columns = static_cast<unsigned char>(sequence_[1]);
        sequence_.clear();
        --user_chars_left_;
        skip_data(3LL * columns, user_chars_left_ > 0 ? State::user_chars : State::text);
      }
      return;
    case State::raster_rle:
      // Run-length raster data: a counter byte below 128 is followed by that
      // many + 1 literal bytes, a higher one by one byte repeated 257 - n times.
      if (rle_literal_ > 0) {
        --rle_literal_;
        if (--skip_ <= 0) state_ = State::text;
      } else if (rle_repeat_) {
        rle_repeat_ = false;
        skip_ -= rle_count_;
        if (skip_ <= 0) state_ = State::text;
      } else if (c < 128) {
        rle_literal_ = c + 1;
      } else {
        rle_repeat_ = true;
        rle_count_ = 257 - c;
      }
      return;
  }
}

void EscpInterpreter::control(unsigned char c) {
  switch (c) {
    case 0x08: {  // BS: one character back, never past the left margin
      int w = char_width();
      if (x_ - w >= left_) x_ -= w;
      return;
    }
    case 0x09: {  // HT
      int w = char_width();
      int from = std::max(x_, left_);
      int stop = -1;
      if (default_tabs_) {
        int step = 8 * w;
        stop = left_ + ((from - left_) / step + 1) * step;
      } else {
        for (int t : tabs_)
          if (left_ + t > from) {
            stop = left_ + t;
            break;
          }
      }
      if (stop >= 0 && stop <= right_) x_ = stop;
      return;
    }
    case 0x0A:  // LF (and VT, no vertical tabs being kept): the next line, at the left margin
    case 0x0B:
      line_feed(line_spacing_);
      return;
    case 0x0C:  // FF
      new_page();
      return;
    case 0x0D:
      carriage_return();
      return;
    case 0x0E:  // SO: double width to the end of the line
      line_double_width_ = true;
      return;
    case 0x0F:  // SI: condensed
      condensed_ = true;
      return;
    case 0x12:  // DC2
      condensed_ = false;
      return;
    case 0x14:  // DC4
      line_double_width_ = false;
      return;
    default:  // BEL (the beeper), NUL, CAN, DC1, DC3 and the rest: nothing
      return;
  }
}

int EscpInterpreter::column_width() const {
  if (condensed_ && pitch_ != 15) return pitch_ == 12 ? 18 : 21;
  return pitch_ == 15 ? 24 : pitch_ == 12 ? 30 : 36;
}

int EscpInterpreter::char_width() const {
  return column_width() * (double_width_ || line_double_width_ ? 2 : 1);
}

void EscpInterpreter::carriage_return() { x_ = left_; }

void EscpInterpreter::line_feed(int distance) {
  x_ = left_;
  line_double_width_ = false;
  move_down(distance);
}

void EscpInterpreter::move_down(int distance) {
  if (distance <= 0) return;
  y_ += distance;
  page_moved_ = true;
  if (skip_perforation_ > 0 && y_ >= page_.height - skip_perforation_) {
    new_page();
  } else if (y_ >= page_.height) {
    // Continuous paper: what went past the form's end is on the next one.
    int rest = y_ - page_.height;
    new_page();
    y_ = rest < page_.height ? rest : 0;
    page_moved_ = y_ > 0;
  }
}

void EscpInterpreter::new_page() {
  pages_.push_back(std::move(page_));
  page_ = EscpPage{};
  page_.height = form_length_;
  page_moved_ = false;
  y_ = 0;
  x_ = left_;
  line_double_width_ = false;
}

void EscpInterpreter::printable(unsigned char code, unsigned extra) {
  int w = char_width();
  if (x_ + w > right_ && x_ > left_) {
    line_feed(line_spacing_);  // which ends SO's double width
    w = char_width();
  }
  // A line that would not stand on this page goes to the top of the next.
  if (page_in_use() && y_ + escp_baseline > page_.height) new_page();
  unsigned attributes = attributes_ | extra;
  int x = escp_left_edge + x_;
  if (!page_.runs.empty()) {
    EscpRun& last = page_.runs.back();
    if (last.y == y_ && last.attributes == attributes && last.advance == w &&
        x == last.x + static_cast<int>(last.text.size()) * w) {
      last.text += static_cast<char>(code);
      x_ += w;
      return;
    }
  }
  page_.runs.push_back(EscpRun{x, y_, w, attributes, std::string(1, static_cast<char>(code))});
  x_ += w;
}

void EscpInterpreter::set_margin_left(int columns) {
  int w = column_width();
  int margin = columns * w;
  if (margin + w > right_) return;
  if (x_ == left_ || x_ < margin) x_ = margin;
  left_ = margin;
}

void EscpInterpreter::set_margin_right(int columns) {
  int w = column_width();
  int margin = std::min(columns * w, escp_print_width);
  if (margin < left_ + w) return;
  right_ = margin;
}

bool EscpInterpreter::run_sequence() {
  const std::string& s = sequence_;
  const size_t n = s.size();
  if (n < 2) return false;
  auto need = [&](size_t k) { return n >= 2 + k; };
  auto p = [&](size_t i) { return static_cast<unsigned char>(s[2 + i]); };
  auto set = [&](unsigned bit, bool on) {
    if (on)
      attributes_ |= bit;
    else
      attributes_ &= ~bit;
  };
  switch (static_cast<unsigned char>(s[1])) {
    case '@':
      reset();
      return true;
    case 'E': set(escp_emphasized, true); return true;
    case 'F': set(escp_emphasized, false); return true;
    case 'G': set(escp_double_strike, true); return true;
    case 'H': set(escp_double_strike, false); return true;
    case '4': set(escp_italic, true); return true;
    case '5': set(escp_italic, false); return true;
    case '6': upper_controls_printable_ = true; return true;
    case '7': upper_controls_printable_ = false; return true;
    case '0': line_spacing_ = 45; return true;  // 1/8 inch
    case '1': line_spacing_ = 35; return true;  // 7/72 inch
    case '2': line_spacing_ = 60; return true;  // 1/6 inch
    case 'P': pitch_ = 10; return true;
    case 'M': pitch_ = 12; return true;
    case 'g': pitch_ = 15; return true;
    case 'O': skip_perforation_ = 0; return true;
    case 0x0E: line_double_width_ = true; return true;  // ESC SO
    case 0x0F: condensed_ = true; return true;          // ESC SI
    case 'T': case '<': case '8': case '9': case '#': case '=': case '>':
      return true;  // sub/superscript off, one-way printing, paper sensor, bit 8 handling
    case '3':  // n/180 inch
      if (!need(1)) return false;
      line_spacing_ = 2 * p(0);
      return true;
    case 'A':  // n/60 inch
      if (!need(1)) return false;
      line_spacing_ = 6 * p(0);
      return true;
    case '+':  // n/360 inch
      if (!need(1)) return false;
      line_spacing_ = p(0);
      return true;
    case 'J':  // feed n/180 inch, no carriage return
      if (!need(1)) return false;
      move_down(2 * p(0));
      return true;
    case 'j':  // reverse feed n/180 inch, not above the form's top
      if (!need(1)) return false;
      y_ = std::max(0, y_ - 2 * p(0));
      return true;
    case 'C': {  // form length: ESC C n in lines, ESC C 0 n in inches
      if (!need(1)) return false;
      int length = 0;
      if (p(0) == 0) {
        if (!need(2)) return false;
        if (p(1) >= 1 && p(1) <= 22) length = p(1) * escp_inch;
      } else if (p(0) <= 127) {
        length = std::min(p(0) * line_spacing_, max_form);
      }
      if (length > 0) {
        form_length_ = length;
        skip_perforation_ = 0;
        // The form starts here when nothing is on the page yet; a page in
        // use keeps its length and the next one takes the new one.
        if (!page_in_use() && !page_moved_) page_.height = length;
      }
      return true;
    }
    case 'N': {  // skip n lines over the perforation
      if (!need(1)) return false;
      int skip = p(0) * line_spacing_;
      if (p(0) >= 1 && p(0) <= 127 && skip < form_length_) skip_perforation_ = skip;
      return true;
    }
    case 'l':
      if (!need(1)) return false;
      set_margin_left(p(0));
      return true;
    case 'Q':
      if (!need(1)) return false;
      set_margin_right(p(0));
      return true;
    case 'x':
      if (!need(1)) return false;
      if (on_off(p(0)) >= 0) set(escp_nlq, on_off(p(0)) == 1);
      return true;
    case 'W':
      if (!need(1)) return false;
      if (on_off(p(0)) >= 0) double_width_ = on_off(p(0)) == 1;
      return true;
    case '~':
      if (!need(1)) return false;
      if (on_off(p(0)) >= 0) set(escp_slashed_zero, on_off(p(0)) == 1);
      return true;
    case '-':  // 1 single, 2 double underline (drawn as one)
      if (!need(1)) return false;
      if (p(0) == 0 || p(0) == '0') set(escp_underline, false);
      if (p(0) == 1 || p(0) == '1' || p(0) == 2 || p(0) == '2') set(escp_underline, true);
      return true;
    case 't':  // 0 italic table; 1 the graphics table (2, 3 user tables: graphics too)
      if (!need(1)) return false;
      if (p(0) == 0 || p(0) == '0') italic_table_ = true;
      else if ((p(0) >= 1 && p(0) <= 3) || (p(0) >= '1' && p(0) <= '3')) italic_table_ = false;
      return true;
    case '!': {  // master select
      if (!need(1)) return false;
      unsigned m = p(0);
      pitch_ = m & 1 ? 12 : 10;
      condensed_ = m & 4;
      set(escp_emphasized, m & 8);
      set(escp_double_strike, m & 16);
      double_width_ = m & 32;
      set(escp_italic, m & 64);
      set(escp_underline, m & 128);
      return true;
    }
    case 'D': {  // tab stops: up to 32 ascending columns ended by NUL
      if (n < 3) return false;
      if (s.back() != 0 && n < 2 + 32) return false;
      int w = column_width();
      tabs_.clear();
      default_tabs_ = false;
      for (size_t i = 2; i < n && s[i] != 0; ++i) {
        int t = static_cast<unsigned char>(s[i]) * w;
        if (tabs_.empty() || t > tabs_.back()) tabs_.push_back(t);
      }
      return true;
    }
    case 'B':  // vertical tabs: up to 16 ended by NUL (not kept)
      if (n < 3) return false;
      return s.back() == 0 || n >= 2 + 16;
    case 'b':  // vertical tabs of a channel
      if (n < 4) return false;
      return s.back() == 0 || n >= 3 + 16;
    case '$': {  // absolute position, n/60 inch from the left margin
      if (!need(2)) return false;
      int x = left_ + 6 * (p(0) + 256 * p(1));
      if (x <= right_) x_ = x;
      return true;
    }
    case '\\': {  // relative position, n/120 inch in draft, n/180 in NLQ
      if (!need(2)) return false;
      int d = static_cast<int16_t>(static_cast<uint16_t>(p(0) | (p(1) << 8)));
      int x = x_ + d * (attributes_ & escp_nlq ? 2 : 3);
      if (x >= left_ && x <= right_) x_ = x;
      return true;
    }
    case 'f': {  // skip n spaces (m = 0) or n lines (m = 1)
      if (!need(2)) return false;
      if (p(0) == 0 || p(0) == '0') {
        int x = x_ + p(1) * char_width();
        if (x <= right_) x_ = x;
      } else if ((p(0) == 1 || p(0) == '1') && p(1) <= 127) {
        for (int i = 0; i < p(1); ++i) line_feed(line_spacing_);
      }
      return true;
    }
    case 'e': case '?': case 'c':  // tab increment, image density, motion index
      return need(2);
    case 'X': case ':':  // font by pitch and size; copy the ROM font
      return need(3);
    case 'U': case 'w': case 'R': case 'q': case 'r': case 's': case 'S': case 'I':
    case 'i': case 'm': case 'k': case 'p': case 'a': case ' ': case '%': case '/':
    case 0x19:
      return need(1);  // settings this printer draws no differently
    case '*':  // bit image: m, columns
      if (!need(3)) return false;
      start_image(p(0), p(1) + 256 * p(2));
      return true;
    case 'K': case 'L': case 'Y': case 'Z':  // 8-dot bit images: ESC * 0, 1, 2, 3
      if (!need(2)) return false;
      start_image(s[1] == 'K' ? 0 : s[1] == 'L' ? 1 : s[1] == 'Y' ? 2 : 3, p(0) + 256 * p(1));
      return true;
    case '^':  // 9-dot bit image, two bytes a column (the 9th dot in the second's high bit)
      if (!need(3)) return false;
      start_image(p(0) == 0 ? 1000 : 1001, p(1) + 256 * p(2));
      return true;
    case '(':  // extended command: c, a 16-bit length, the data
      if (!need(3)) return false;
      start_skip(p(1) + 256 * p(2));
      return true;
    case '&': {  // user-defined characters n..m
      if (!need(3)) return false;
      int count = p(2) >= p(1) ? p(2) - p(1) + 1 : 0;
      sequence_.clear();
      state_ = State::text;
      if (count > 0) {
        user_chars_left_ = count;
        state_ = State::user_chars;
      }
      return true;
    }
    case '.': {  // raster graphics: c v h m nL nH, then the data
      if (!need(6)) return false;
      long long bytes = static_cast<long long>(p(3)) * ((p(4) + 256 * p(5) + 7) / 8);
      unsigned char compression = p(0);
      if (compression > 1) {
        // No known length: the bytes after ESC . are read again as text.
        refeed_ = s.substr(2);
        return true;
      }
      if (compression == 0) {
        start_skip(bytes);
      } else if (bytes > 0) {
        sequence_.clear();
        skip_ = bytes;
        rle_literal_ = 0;
        rle_repeat_ = false;
        state_ = State::raster_rle;
      }
      return true;
    }
    default:  // unknown: ESC and this byte
      return true;
  }
}

void EscpInterpreter::start_image(int mode, int columns) {
  // Columns to the inch and dots a column of each mode; 1000 and 1001 are
  // the 9-dot images of ESC ^ 0 and 1.
  struct Mode {
    int mode, dpi, dots;
  };
  static constexpr Mode modes[] = {
      {0, 60, 8},    {1, 120, 8},   {2, 120, 8},   {3, 240, 8},   {4, 80, 8},
      {5, 72, 8},    {6, 90, 8},    {7, 144, 8},   {32, 60, 24},  {33, 120, 24},
      {38, 90, 24},  {39, 180, 24}, {40, 360, 24}, {64, 60, 48},  {65, 120, 48},
      {70, 90, 48},  {71, 180, 48}, {72, 360, 48}, {73, 360, 48}, {1000, 60, 9},
      {1001, 120, 9}};
  const Mode* found = nullptr;
  for (const Mode& m : modes)
    if (m.mode == mode) found = &m;
  int per_column = mode >= 1000 ? 2 : mode < 32 ? 1 : mode < 64 ? 3 : 6;
  sequence_.clear();
  if (!found || columns == 0) {
    // A mode this printer does not know: its data is passed over.
    skip_data(static_cast<long long>(per_column) * columns, State::text);
    return;
  }
  image_ = EscpImage{};
  image_.dpi = found->dpi;
  image_.dots = found->dots;
  image_.dot_pitch = found->dots == 24 ? 2 : found->dots == 48 ? 1 : 5;
  image_.bytes_per_column = per_column;
  image_.columns = columns;
  image_.data.reserve(static_cast<size_t>(per_column) * columns);
  skip_ = static_cast<long long>(per_column) * columns;
  state_ = State::image;
}

void EscpInterpreter::end_image() {
  state_ = State::text;
  EscpImage image = std::move(image_);
  image_ = EscpImage{};
  // Columns past the right margin are not printed.
  int room = (right_ - x_) * image.dpi / escp_inch;
  if (room <= 0) return;
  if (image.columns > room) {
    image.columns = room;
    image.data.resize(static_cast<size_t>(room) * image.bytes_per_column);
  }
  if (page_in_use() && y_ + escp_baseline > page_.height) new_page();
  image.x = escp_left_edge + x_;
  image.y = y_;
  x_ += (image.columns * escp_inch + image.dpi / 2) / image.dpi;
  page_.images.push_back(std::move(image));
}

void EscpInterpreter::finish() {
  if (page_in_use() || page_moved_) new_page();
  state_ = State::text;
  sequence_.clear();
  skip_ = 0;
}

std::vector<EscpPage> EscpInterpreter::take_pages() {
  std::vector<EscpPage> out = std::move(pages_);
  pages_.clear();
  return out;
}

int EscpInterpreter::page_count() const {
  return static_cast<int>(pages_.size()) + (page_in_use() || page_moved_ ? 1 : 0);
}

std::vector<EscpPage> escp_pages(std::string_view bytes) {
  EscpInterpreter printer;
  printer.feed(bytes);
  printer.finish();
  return printer.take_pages();
}

}  // namespace vellux::platform
