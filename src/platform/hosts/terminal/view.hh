// Where the 80 x 30 cells of the picture go in a terminal of any size: in the
// middle of a larger one; in a smaller one, the menu bar row (which holds the
// status line) and the rows around the cursor, or the open box, menu or
// dialog whole, above a one-line hint to enlarge the terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/hosts/terminal/picture.hh"

namespace vellux::platform {

struct ViewInput {
  int columns = cell_columns, rows = cell_rows;  // the terminal's size
  bool open = false;                             // an element is open over the picture:
  int open_top = 0, open_bottom = 0;             // its rows of cells,
  int open_left = 0, open_right = 0;             // its columns
  int cursor_row = 0, cursor_column = 0;         // the text cursor's cell
};

class TerminalView {
 public:
  TerminalView() { plan(ViewInput{}); }
  // Works out which cell of the picture each terminal cell shows.
  void plan(const ViewInput& in);
  bool operator==(const TerminalView&) const = default;

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool small() const { return small_; }
  // The picture's cell that a terminal cell shows, false when it shows none.
  bool picture_cell(int column, int row, int& picture_column, int& picture_row) const;
  // The terminal cell that shows a picture's cell, false when none does.
  bool terminal_cell(int picture_column, int picture_row, int& column, int& row) const;
  // The terminal cells: the picture's where it shows, blank around it, the
  // hint in a small terminal.
  void compose(const CellGrid& picture, std::vector<TerminalCell>& out) const;

 private:
  int columns_ = cell_columns, rows_ = cell_rows;
  int left_ = 0, first_column_ = 0, shown_columns_ = cell_columns;
  std::vector<int> picture_rows_;  // for each terminal row, the picture row or -1
  bool small_ = false;
};

// The hint of a terminal too small for the whole picture.
std::string small_terminal_hint(int columns, int rows);

}  // namespace vellux::platform
