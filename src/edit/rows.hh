// The window rows that editing changes: a row drawn as the full redraw shows
// it, the cursor drawn where the command leaves it, and the block colours of
// rows kept in step when lines move under a marked block.
#pragma once

#include <cstdint>

namespace vellux {

// Writes the console bell character: a refusal that needs no explanation.
void sound_bell();

// Draws the cursor at cur_col, first held at 79 as the common ending holds
// it, so that the cursor on the screen is the one the state names.
void show_cursor();

// Draws `line` on `row` in its colours; a row past the end of the text is
// blank in the normal colours, as the full redraw leaves it.
void draw_row(int32_t line, int32_t row);
// Whether each window row (index 3..30) shows the block colours. Taken before
// lines are inserted or removed, moved with the rows, and compared with the
// block afterwards, so that rows whose lines left or entered the block are
// drawn again.
struct RowColours {
  bool in_block[31] = {};
};
RowColours row_colours();
// After scroll_window_up(r) / scroll_window_down(r): the flags move with the rows.
void rows_moved_up(RowColours& shown, int32_t r);
void rows_moved_down(RowColours& shown, int32_t r);
// Notes the colours of a row just drawn with `line`.
void note_row(RowColours& shown, int32_t line, int32_t row);
// draw_row, noting the row's colours.
void draw_row(RowColours& shown, int32_t line, int32_t row);
// An empty row in the colours of `line`, without the end-of-line marker.
void draw_empty_row(RowColours& shown, int32_t line, int32_t row);
// Draws again every row whose colours no longer match the block. The cursor
// must not be on the screen.
void recolour_rows(const RowColours& shown);

}  // namespace vellux
