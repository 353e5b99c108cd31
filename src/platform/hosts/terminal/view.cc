/*
 * Maps the picture's cells onto a terminal of another size and back. plan() stores a column window
 * and a table giving each terminal row its picture row, or -1 for none. picture_cell() and
 * terminal_cell() read that mapping in opposite directions, and compose() fills the output through
 * picture_cell(), so all three follow the latest plan(). In a small terminal the last row stays
 * out of the table and compose() writes the hint there.
 */
#include "platform/hosts/terminal/view.hh"

#include <algorithm>

namespace vellux::platform {

std::string small_terminal_hint(int columns, int rows) {
  return "Please enlarge the terminal to at least 80 x 30 to see all (now " + std::to_string(columns) + " x " +
         std::to_string(rows) + ")";
}

void TerminalView::plan(const ViewInput& in) {
  columns_ = std::max(in.columns, 1);
  rows_ = std::max(in.rows, 1);
  small_ = columns_ < cell_columns || rows_ < cell_rows;
  picture_rows_.assign(static_cast<size_t>(rows_), -1);
  // Columns: all of them in the middle, else a window over the open element
  // or the cursor.
  shown_columns_ = std::min(columns_, cell_columns);
  left_ = std::max((columns_ - cell_columns) / 2, 0);
  const int centre = in.open ? (in.open_left + in.open_right + 1) / 2 : in.cursor_column;
  // The clamp keeps the window inside the picture: with 60 columns and the cursor at 70, 70 - 30 =
  // 40 becomes 20, showing columns 20 to 79.
  first_column_ = std::clamp(centre - shown_columns_ / 2, 0, cell_columns - shown_columns_);
  if (!small_) {
    const int top = (rows_ - cell_rows) / 2;
    for (int r = 0; r < cell_rows; ++r) picture_rows_[static_cast<size_t>(top + r)] = r;
    return;
  }
  // Rows: the last one is the hint's.
  const int room = rows_ - 1;
  if (room <= 0) return;
  int top, bottom;  // the rows wanted besides the menu bar row
  if (in.open) {
    top = std::clamp(in.open_top, 0, cell_rows - 1);
    bottom = std::clamp(in.open_bottom, top, cell_rows - 1);
  } else {
    top = bottom = std::clamp(in.cursor_row, 0, cell_rows - 1);
  }
  // The menu bar row is kept only if the wanted rows still fit below it and don't already include
  // it.
  const bool bar = room >= 2 && top > 0 && bottom - top + 1 <= room - 1;
  const int count = bar ? room - 1 : room;
  // As many rows as there is room for, the wanted ones in their middle.
  int first = (top + bottom + 1) / 2 - count / 2;
  if (in.open && bottom - top + 1 > count) first = top;  // too tall: its top part
  // With 80 x 24 and the cursor on row 20, count is 22 and first goes from 9 to 8, so rows 8 to 29
  // follow the bar.
  first = std::clamp(first, bar ? 1 : 0, std::max(cell_rows - count, bar ? 1 : 0));
  int at = 0;
  if (bar) picture_rows_[static_cast<size_t>(at++)] = 0;
  for (int r = first; r < first + count && r < cell_rows && at < room; ++r) picture_rows_[static_cast<size_t>(at++)] = r;
}

bool TerminalView::picture_cell(int column, int row, int& picture_column, int& picture_row) const {
  if (row < 0 || row >= rows_ || column < left_ || column >= left_ + shown_columns_) return false;
  picture_row = picture_rows_[static_cast<size_t>(row)];
  picture_column = first_column_ + column - left_;
  return picture_row >= 0;
}

bool TerminalView::terminal_cell(int picture_column, int picture_row, int& column, int& row) const {
  column = picture_column - first_column_ + left_;
  if (column < left_ || column >= left_ + shown_columns_) return false;
  // Blank rows hold -1, so a negative picture_row could match one; the return rejects it.
  const auto at = std::find(picture_rows_.begin(), picture_rows_.end(), picture_row);
  row = static_cast<int>(at - picture_rows_.begin());
  return at != picture_rows_.end() && picture_row >= 0;
}

void TerminalView::compose(const CellGrid& picture, std::vector<TerminalCell>& out) const {
  out.assign(static_cast<size_t>(columns_) * rows_, TerminalCell{});
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < columns_; ++c) {
      int pc, pr;
      if (picture_cell(c, r, pc, pr)) out[static_cast<size_t>(r) * columns_ + c] = picture[pr * cell_columns + pc];
    }
  if (!small_) return;
  const std::string hint = small_terminal_hint(columns_, rows_);
  TerminalCell* line = &out[static_cast<size_t>(rows_ - 1) * columns_];
  // A hint longer than the line is cut, a shorter one padded with spaces.
  for (int c = 0; c < columns_; ++c) {
    line[c].ch = c < static_cast<int>(hint.size()) ? static_cast<unsigned char>(hint[c]) : U' ';
    line[c].fg = 0;
    line[c].bg = 7;
  }
}

}  // namespace vellux::platform
