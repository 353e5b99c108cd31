/*
 * Draws single window rows and tracks which of them show block colours, so that an edit need not
 * redraw the whole window. An edit takes row_colours before changing the text, shifts the flags
 * along with each scroll, notes the rows it draws, and ends with recolour_rows, which compares the
 * flags with the block as it then stands.
 */
#include "edit/rows.hh"

#include <string>

#include "platform/console.hh"
#include "screen/window.hh"
#include "text/block_marks.hh"
#include "text/buffer.hh"

namespace vellux {

namespace {

const std::string blank_row(text_columns, ' ');

// The colours the full redraw gives a line: block colours only while a block
// is marked.
bool redraw_in_block(int32_t line) { return block_marked && line_in_block(line); }

}  // namespace

void sound_bell() { platform::console_write("\x07"); }

void show_cursor() {
  if (cur_col > text_columns) cur_col = text_columns;
  toggle_cursor();
}

void draw_row(int32_t line, int32_t row) {
  if (line >= 1 && line <= lines_used) {
    draw_line_on_row(line, row);
    return;
  }
  if (block_marked)
    set_line_colours(line);
  else
    set_normal_colours();
  platform::console_locate(row, 1);
  platform::console_write(blank_row);
}

RowColours row_colours() {
  RowColours shown;
  const int32_t top = top_line();
  for (int32_t row = window_first_row; row <= window_last_row; ++row)
    shown.in_block[row] = redraw_in_block(top + row - window_first_row);
  return shown;
}

// Copies from r downwards so that each flag is read before it is overwritten. The last row, newly
// revealed, counts as uncoloured until it is noted.
void rows_moved_up(RowColours& shown, int32_t r) {
  for (int32_t row = r; row < window_last_row; ++row) shown.in_block[row] = shown.in_block[row + 1];
  shown.in_block[window_last_row] = false;
}

// Runs from the bottom up for the same reason; row r is the one opened.
void rows_moved_down(RowColours& shown, int32_t r) {
  for (int32_t row = window_last_row; row > r; --row) shown.in_block[row] = shown.in_block[row - 1];
  shown.in_block[r] = false;
}

void note_row(RowColours& shown, int32_t line, int32_t row) { shown.in_block[row] = redraw_in_block(line); }

void draw_row(RowColours& shown, int32_t line, int32_t row) {
  draw_row(line, row);
  note_row(shown, line, row);
}

void draw_empty_row(RowColours& shown, int32_t line, int32_t row) {
  set_line_colours(line);
  platform::console_locate(row, 1);
  platform::console_write(blank_row);
  note_row(shown, line, row);
}

void recolour_rows(const RowColours& shown) {
  const int32_t top = top_line();
  for (int32_t row = window_first_row; row <= window_last_row; ++row) {
    const int32_t line = top + row - window_first_row;
    // Only a row whose flag differs is drawn, so a scroll that carried the colours correctly costs
    // nothing here.
    if (shown.in_block[row] != redraw_in_block(line)) draw_row(line, row);
  }
}

}  // namespace vellux
