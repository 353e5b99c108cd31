#include "files/files.hh"

namespace vellux {

bool clear_on_read = true;
int32_t resume_offset = 0;
std::string last_loaded_name;
bool progress_shown = false;
std::string progress_text;
int32_t progress_percent = 0;

// Loading and saving come with the file work.
bool choose_file(const std::string&) { return false; }
void read_or_merge() {}
void show_progress() {}
SaveOutcome save_lines(int32_t, int32_t, const std::string&) { return SaveOutcome::cancelled; }
void read_command() {}
void write_command() {}
void block_write_command() {}

void emergency_save() {}

void reset_file_globals() {
  resume_offset = 0;
  last_loaded_name.clear();
  progress_text.clear();
  progress_percent = 0;
}

}  // namespace vellux
