/*
 * Keeps the marks of a whole-line block and moves its lines between the text and a paste buffer.
 * Marking stores the block's two ends in order; copying puts the lines into the buffer and, on
 * request, deletes them; pasting puts the buffer in front of the cursor line. Removal reads the
 * marks, so callers remove first and unmark afterwards, then correct the cursor and redraw.
 */
#include "blocks/blocks.hh"

#include <algorithm>
#include <string>

#include "edit/cursor.hh"
#include "platform/desktop.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/buffer.hh"

namespace vellux {

bool paste_filled = false;
LineStore paste_lines;
int32_t paste_count = 0;

void mark_begin() {
  block_marked = true;
  block_begin = cur_line;
  if (block_end != 0 && block_end < block_begin) std::swap(block_begin, block_end);
}

void mark_end() {
  block_marked = true;
  block_end = cur_line;
  if (block_begin != 0 && block_begin > block_end) std::swap(block_begin, block_end);
}

void fill_paste_buffer(int32_t first, int32_t last) {
  paste_count = last - first + 1;
  paste_lines.reset(paste_count);
  for (int32_t k = 1; k <= paste_count; ++k) paste_lines.append(k, text_lines.view(first + k - 1));
  paste_filled = true;
}

void copy_block() {
  int32_t first = 0, last = 0;
  if (!block_lines(first, last)) {
    show_alert(Sound::bell, 1, "||Nothing to Copy!", 1, "_Abort");
    return;
  }
  const int answer = show_alert(Sound::attention, 2, "||Copy to Paste Buffer; |Delete block?", 2, "_Yes|_No|_Abort");
  if (answer != 1 && answer != 2) return;
  const int32_t size = last - first + 1;
  // Checked before the buffer is filled, so a refused block leaves the earlier buffer and the
  // marks as they were.
  if (size > reserve_lines) {
    show_alert(Sound::bell, 3,
               "||    Block size \x1a " + std::to_string(size) + " lines|Max block size \x1a " +
                   std::to_string(reserve_lines) + " lines ",
               1, "_Abort");
    return;
  }
  fill_paste_buffer(first, last);
  if (platform::has_clipboard()) {
    // Other programs of the desktop get the copied lines too.
    std::string copied;
    for (int32_t k = 1; k <= paste_count; ++k) {
      copied += paste_lines.view(k);
      copied += '\n';
    }
    platform::set_clipboard_text(copied);
  }
  if (answer == 1) remove_block_lines();
  unmark_block();
  normalise_cursor();
  redraw_window();
}

void remove_block_lines() {
  int32_t first = 0, last = 0;
  if (!block_range(first, last)) return;
  const int32_t size = last - first + 1;
  text_lines.remove_range(first, size);
  // Deleting all 10 of 10 lines still leaves lines_used at 1, not 0.
  lines_used = std::max(lines_used - size, 1);
}

void insert_paste_buffer() {
  text_lines.insert_range(cur_line, paste_count, [](int k) { return paste_lines.view(k + 1); });
  cur_line += paste_count;
  cur_row += paste_count;
  lines_used += paste_count;
}

void paste_block() {
  if (!paste_filled) {
    show_alert(Sound::bell, 1, "||Nothing to Paste! ", 1, "_Abort");
    return;
  }
  // Widened to 64 bits so that the sum cannot overflow before it is compared.
  if (static_cast<int64_t>(paste_count) + lines_used > max_lines) {
    show_alert(Sound::bell, 1, "||Not enough room!", 1, "_Abort");
    return;
  }
  insert_paste_buffer();
  cur_col = 1;
  normalise_cursor();
  redraw_window();
  // Clearing only drops the flag; the next fill_paste_buffer sets it again.
  if (show_alert(Sound::attention, 2, "||Clear paste buffer? ", 1, "_Yes|_No") == 1) paste_filled = false;
}

void delete_block() {
  if (!block_marked) {
    show_alert(Sound::bell, 3, "||Nothing to Delete! ", 1, "_Abort");
    return;
  }
  if (show_alert(Sound::attention, 2, " - Delete Block||Are you sure? ", 1, "_Yes|_No") == 1) remove_block_lines();
  unmark_block();
  normalise_cursor();
  redraw_window();
}

void begin_command() {
  mark_begin();
  redraw_window();
}

void end_command() {
  mark_end();
  redraw_window();
}

void unmark_command() {
  if (!block_marked) {
    show_alert(Sound::bell, 1, "||Nothing marked! ", 1, "_Abort");
    return;
  }
  unmark_block();
  redraw_window();
}

void reset_block_globals() {
  unmark_block();
  paste_filled = false;
  paste_lines.reset(1);
  paste_count = 0;
}

}  // namespace vellux
