// Cursor movement, the clamps that restore the cursor invariants, and the
// movement keys.
#pragma once

namespace vellux {

void clamp_line();
void clamp_row();
void clamp_col();
void normalise_cursor();

void cursor_up();
void cursor_down();
void to_previous_line_end();
void to_next_line_start();

// The movement keys.
void cursor_left();
void cursor_right();
void line_start();     // Ctrl+Left
void line_end();       // Ctrl+Right
void word_left();      // Ctrl+PgUp
void word_right();     // Ctrl+PgDn
void page_up();
void page_down();
void text_start();     // Home
void text_end();       // End
void screen_top();     // Ctrl+Home
void screen_bottom();  // Ctrl+End

}  // namespace vellux
