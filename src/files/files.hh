// Reading, merging and saving text files, the file choice and the progress window.
#pragma once

#include <cstdint>
#include <string>

namespace vellux {

extern bool clear_on_read;           // the next load replaces the text (true) or merges
extern int32_t resume_offset;        // 1-based offset where a partial load stopped, 0 = none
extern std::string last_loaded_name; // the file that "more of" continues
extern bool progress_shown;          // the progress window's frame is on the screen
extern std::string progress_text;    // "first line|second line"
extern int32_t progress_percent;     // 0..100

enum class SaveOutcome { written, cancelled, failed };

bool choose_file(const std::string& title);
void read_or_merge();
void show_progress();
SaveOutcome save_lines(int32_t first, int32_t last, const std::string& kind);

// The commands.
void read_command();         // Ctrl+R
void write_command();        // Ctrl+W
void block_write_command();  // F6

// Told to end from outside with a text present: the text goes to
// "<file name>.save" (or "vellux.save") in the file's directory, else in the
// home directory.
void emergency_save();

void reset_file_globals();

}  // namespace vellux
