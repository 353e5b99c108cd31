// Reading, merging and saving text files, the file choice and the progress window.
// The current file's name and directory (file_name, file_dir) are in text/document.hh.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.hh"
#include "text/document.hh"

namespace vellux {

extern bool clear_on_read;           // the next load replaces the text (true) or merges
extern int32_t resume_offset;        // 1-based offset where a partial load stopped, 0 = none
extern std::string last_loaded_name; // the file that "more of" continues
extern std::string last_loaded_dir;  // and its directory
extern bool progress_shown;          // the progress window's frame is on the screen
extern std::string progress_text;    // "first line|second line"
extern int32_t progress_percent;     // 0..100
// A load is under way: lines_used is then the next free line, and the text
// ends on the line before it.
extern bool load_under_way;

enum class SaveOutcome { written, cancelled, failed };

// The file selector; on true, file_dir and file_name hold the choice.
bool choose_file(const std::string& title);
// The whole load with its questions; the start-up load when cmdline_length is set.
void read_or_merge();
void show_progress();
// Writes lines first..last; `kind` ("File", "Block") names them in the title.
SaveOutcome save_lines(int32_t first, int32_t last, const std::string& kind);

// The commands.
void read_command();         // Ctrl+R
void write_command();        // Ctrl+W
void block_write_command();  // F6

// Told to end from outside with a text present: the text goes to
// "<file name>.save" (or "vellux.save", or the next free "NAME.save.N") in
// the file's directory, else home, the current directory, the state
// directory, /tmp; standard error is told once the program ends.
void emergency_save();

// A text is present when it has more than one line or line 1 holds characters.
bool text_present();

// Steps of the load. Prints: control bytes become spaces, a TAB eight
// spaces; CR, LF and form feed stay.
std::string filter_printables(std::string_view chunk);
// Breaks line lines_used into lines of at most 79 characters, each at its
// last space (which is dropped), or after 79 when there is none.
void wrap_long_line();
// LETTER.TXT -> LETTER.bak, README -> README.bak.
std::string backup_name(const std::string& name);

// The file the text came from or went to (identity.cc). A load notes the
// file (`whole`: all of it is in memory; `replaces_text`: a Clear load, not
// a merge); a save notes what it wrote.
void note_file_read(const std::string& path, bool whole, bool replaces_text);
void note_file_written(const std::string& path, bool whole_text);
// Before a save writes over `path`: asks when the file is only partly in
// memory (Replace, Backup) or another program changed it since; false when
// the user aborts.
bool confirm_writing_over(const std::string& path, platform::OutputMode mode);
void reset_file_identity();
// At start: where the old text of a file is kept whose save a kill cut.
void tell_of_cut_saves();

// The recovery file (journal.cc). start_ begins keeping it for this run;
// keep_ (after every event) hands a copy of a changed text to the
// background writer when one is due; text_matches_its_file (a load, a save
// of the whole text) and end_ (a normal end) remove it. offer_recovery asks,
// at start, whether to use a copy kept for `file` ("" for no file) by a run
// that ended without removing it; true when the text came from it.
void start_recovery_file();
void keep_recovery_file();
void text_matches_its_file();
void end_recovery_file();
bool offer_recovery(const std::string& file);

// Called with every percentage the progress window draws.
void set_progress_listener(void (*listener)(int32_t percent));

void reset_file_globals();

}  // namespace vellux
