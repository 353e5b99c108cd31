// The editor's text cursor as the terminal's own cursor. The editor flips the
// pixels of its cursor in exclusive-or; where the cursor's cell is otherwise
// a character the text drawing recorded there, the cell is shown as that
// character and the terminal's cursor stands on it instead.
#pragma once

#include "platform/hosts/terminal/picture.hh"
#include "platform/screen.hh"

namespace vellux::platform {

struct CellCursor {
  int row = -1, column = 0;  // row -1: the cursor does not show
  bool bar = false;          // a bar under the character, else a block
};

// Where the text cursor (at pixel x, y, in `shape`) shows in the pixels:
// the recorded character of its cell with the cursor's ink flipped over it.
// Then the cell in `cells` becomes that character without the cursor. The
// cursor does not show when the cell holds the character alone (the cursor
// flipped off), or anything else (a box over it): the cell is left as it is.
CellCursor take_out_cursor(const uint8_t (&pixels)[screen_height][screen_width], int x, int y,
                           const TextCursorShape& shape, CellGrid& cells);

}  // namespace vellux::platform
