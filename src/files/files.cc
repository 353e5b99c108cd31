// The file subsystem's state and its three commands.
#include "files/files.hh"

#include <algorithm>

#include "files/text_form.hh"
#include "screen/alerts.hh"
#include "screen/window.hh"
#include "text/block_marks.hh"
#include "text/buffer.hh"

namespace vellux {

bool clear_on_read = true;
int32_t resume_offset = 0;
std::string last_loaded_name;
std::string last_loaded_dir;
bool progress_shown = false;
std::string progress_text;
int32_t progress_percent = 0;
bool load_under_way = false;

bool text_present() { return lines_used > 1 || !text_lines.view(1).empty(); }

// read_or_merge returns no result, so the window is redrawn however the load went.
void read_command() {
  read_or_merge();
  redraw_window();
}

void write_command() {
  // One line that holds something is a text; only one empty line is none.
  if (text_present()) {
    // The outcome is not looked at: the window is redrawn after a cancelled or failed save as
    // well.
    save_lines(1, lines_used, "File");
    redraw_window();
  } else {
    show_alert(Sound::bell, 3, "||Nothing to Save! ", 1, "_Abort");
  }
}

void block_write_command() {
  int32_t first = 0, last = 0;
  // The line numbers count only when block_lines returns true; otherwise nothing is written.
  if (block_lines(first, last)) {
    save_lines(first, last, "Block");
    redraw_window();
  } else {
    show_alert(Sound::bell, 3, "||Nothing to Save! ", 1, "_Abort");
  }
}

void reset_file_globals() {
  resume_offset = 0;
  last_loaded_name.clear();
  last_loaded_dir.clear();
  // With the known and partial paths gone, confirm_writing_over asks nothing until a load or save
  // notes a file again.
  reset_file_identity();
  progress_text.clear();
  progress_percent = 0;
  load_under_way = false;
  text_form = default_form();
  set_progress_listener(nullptr);
}

}  // namespace vellux
