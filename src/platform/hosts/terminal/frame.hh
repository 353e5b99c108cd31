// The cells as terminal output: cursor moves, 24-bit colours (SGR 38;2 and
// 48;2) and UTF-8 characters, for only the cells that differ from what the
// terminal already shows. A frame with nothing changed is empty.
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

class FrameWriter {
 public:
  // Appends to `out` what turns the terminal's picture into `cells`, a
  // terminal of width x height cells row by row.
  void write(const TerminalCell* cells, int width, int height, const Palette& palette, std::string& out);
  void write(const CellGrid& cells, const Palette& palette, std::string& out) {
    write(cells.data(), cell_columns, cell_rows, palette, out);
  }
  // The terminal was cleared or its contents are unknown: the next frame
  // sends every cell.
  void invalidate() {
    valid_ = false;
    state_known_ = false;
    cursor_row_ = cursor_column_ = -1;
  }

 private:
  struct Shown {
    char32_t ch = 0;
    uint32_t fg = 0, bg = 0;
    bool bold = false, underline = false;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown_;
  int width_ = 0, height_ = 0;
  bool valid_ = false;
  // The terminal's cursor and drawing state as far as they are known.
  int cursor_row_ = -1, cursor_column_ = -1;
  bool state_known_ = false;
  Shown state_;
};

}  // namespace vellux::platform
