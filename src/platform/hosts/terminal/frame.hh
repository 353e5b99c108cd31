// The cells as terminal output: the shortest cursor moves, colours as the
// terminal's 16 entries or 24-bit (SGR 38;2, 48;2) and UTF-8 characters, for
// only the cells that differ from what the terminal already shows, and the
// terminal's own cursor where the text cursor is. A frame with nothing
// changed is empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/terminal/picture.hh"

namespace vellux::platform {

using Palette = std::array<uint32_t, 16>;  // 0xRRGGBB of each palette index

// The 16 DAC registers as 24-bit colours.
Palette dac_palette();

// The 16 DAC registers' start values as 24-bit colours.
Palette start_palette();

// The terminal's palette entry (0..15, in the order of SGR 30-37 and 90-97)
// that stands for a palette index of the screen.
int terminal_colour(int index);

// OSC 4 that sets the terminal's 16 palette entries to `palette`, only those
// that differ from `shown` (all when `shown` is null).
std::string palette_sequence(const Palette& palette, const Palette* shown);

// OSC 10 and 11 that set the terminal's default foreground and background.
std::string default_colours_sequence(uint32_t fg, uint32_t bg);

class FrameWriter {
 public:
  // Appends to `out` what turns the terminal's picture into `cells`, a
  // terminal of width x height cells row by row, and leaves the terminal's
  // cursor as set_cursor asked.
  void write(const TerminalCell* cells, int width, int height, const Palette& palette, std::string& out);
  void write(const CellGrid& cells, const Palette& palette, std::string& out) {
    write(cells.data(), cell_columns, cell_rows, palette, out);
  }
  // The terminal's own cursor after each frame: shown on the cell at (row,
  // column), as a bar under it or a block over it; hidden for a row of -1.
  void set_cursor(int row, int column, bool bar) {
    want_row_ = row;
    want_column_ = column;
    want_bar_ = bar;
  }
  // The cursor's shape set (DECSCUSR), where the terminal has it.
  void use_cursor_shape(bool on) { cursor_shape_ = on; }
  // The terminal fills a row it scrolls in with the background colour set
  // before (as it does what it erases): the row needs only its other cells.
  void use_erase_colour(bool on) { erase_colour_ = on; }
  // With the palette: the terminal's default colours hold palette indices
  // `fg` and `bg` (set by OSC 10 and 11), which SGR 0 then gives in a few
  // bytes; -1 for none.
  void use_default_colours(int fg, int bg) {
    if (fg != default_fg_ || bg != default_bg_) invalidate();
    default_fg_ = fg;
    default_bg_ = bg;
  }
  // Colours as the terminal's 16 palette entries (SGR 30-37, 90-97 and
  // 40-47, 100-107), which then hold the DAC's colours, rather than as 24-bit
  // colours: fewer bytes, and a DAC change recolours what is shown.
  void use_palette(bool on) {
    if (on != use_palette_) invalidate();
    use_palette_ = on;
  }
  // Colours still at the DAC's start values as the terminal's 16 entries
  // (SGR 30-37, 90-97, 40-47, 100-107), which a terminal shows as the same
  // 16 colours near enough; 24-bit only for a DAC register that was changed.
  void use_start_colours(bool on) {
    if (on != start_colours_) invalidate();
    start_colours_ = on;
  }
  // The terminal was cleared or its contents are unknown: the next frame
  // sends every cell, and the cursor's shape and whether it shows.
  void invalidate() {
    valid_ = false;
    state_known_ = false;
    cursor_row_ = cursor_column_ = -1;
    cursor_shown_ = cursor_bar_ = -1;
  }

 private:
  struct Shown {
    char32_t ch = 0;
    uint32_t fg = 0, bg = 0;
    bool bold = false, underline = false;
    bool operator==(const Shown&) const = default;
  };
  // A cell whose contents the terminal made up (a row scrolled in).
  static constexpr char32_t unknown_char = 0xFFFFFFFF;
  // Where the terminal stands: its cursor and drawing state, as far as known.
  struct Pen {
    int row = -1, column = -1;
    bool known = false;
    Shown state;
  };
  uint32_t colour(uint8_t index) const;
  Shown shown_of(const TerminalCell& c) const;
  bool same_look(const Shown& s) const;
  void set_state(const Shown& want, std::string& out);
  void put(int index, const Shown& want, std::string& out);
  void place_cursor(std::string& out);
  void scroll(const TerminalCell* cells, std::string& out);
  Pen pen() const { return {cursor_row_, cursor_column_, state_known_, state_}; }
  void set_pen(const Pen& p) {
    cursor_row_ = p.row;
    cursor_column_ = p.column;
    state_known_ = p.known;
    state_ = p.state;
  }
  std::vector<Shown> shown_;
  std::vector<int> changed_;  // this frame's cells to write
  int width_ = 0, height_ = 0;
  bool valid_ = false;
  // The terminal's cursor and drawing state as far as they are known.
  int cursor_row_ = -1, cursor_column_ = -1;
  bool state_known_ = false;
  bool use_palette_ = false;
  bool start_colours_ = false;
  bool cursor_shape_ = false;
  bool erase_colour_ = false;
  int default_fg_ = -1, default_bg_ = -1;
  Shown state_;
  const Palette* palette_ = nullptr;  // during a write
  // The cursor asked for, and as the terminal has it (-1: not known).
  int want_row_ = -1, want_column_ = 0;
  bool want_bar_ = false;
  int cursor_shown_ = -1, cursor_bar_ = -1;
};

}  // namespace vellux::platform
