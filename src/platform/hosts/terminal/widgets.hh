// The widgets recorded beside the pixels (screen.hh, drawn_widgets) drawn on
// whole cells over the cells found in the pixels: each frame a closed box
// around what it holds, laid out a row for each of its lines, separators as
// ├───┤ rows, buttons as "[ OK ]" (the default one "[>OK<]" in reverse video),
// the alert icons as small cell pictures, bars and fills on whole cells. The
// pixels are read only for what no widget or text drew.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/hosts/terminal/glyphs.hh"
#include "platform/hosts/terminal/picture.hh"
#include "platform/screen.hh"

namespace vellux::platform {

class WidgetCells {
 public:
  WidgetCells() { clear(); }
  // No box on the cells (the text screen of mode 3).
  void clear() {
    pixel_y_.fill(-1);
    boxed_ = false;
  }
  // Draws the widgets that still stand in the pixels over `cells`.
  void apply(const Pixels& px, const std::vector<DrawnWidget>& widgets, CellGrid& cells);
  // Marks the cells that `apply` gives whatever they held before: what the
  // pixels there look like does not matter.
  static void given(const Pixels& px, const std::vector<DrawnWidget>& widgets, CellMarks& marks);
  // The pixel row a cell of a box stands for, where the box's rows are laid
  // out apart from the pixels; false where the cell shows the pixels' own row.
  bool pixel_row(int column, int row, int& y) const;
  // The cells of the newest box drawn; false when none is.
  bool newest_box(int& left, int& top, int& right, int& bottom) const;

 private:
  std::array<int16_t, cell_columns * cell_rows> pixel_y_{};
  bool boxed_ = false;
  int box_left_ = 0, box_top_ = 0, box_right_ = 0, box_bottom_ = 0;
};

// The first and last cell that `a`..`b` (pixels) takes, `size` pixels a
// cell: as many cells as its length rounds to (at least one), centred on it.
struct CellSpan {
  int first, last;
};
CellSpan snap_span(int a, int b, int size);

}  // namespace vellux::platform
