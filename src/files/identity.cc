// What the editor knows of the file it read or last saved, so that a save
// does not cut a file only partly in memory, nor write over the work of
// another program without asking.
#include <string>

#include "text/program.hh"
#include "files/files.hh"
#include "platform/dos.hh"
#include "platform/files.hh"
#include "screen/alerts.hh"

namespace vellux {

namespace {

// The file the text was read from or saved to, as it was then.
std::string known_path;
platform::FileStamp known_stamp;
// The file of which the text holds only a part.
std::string partial_path;
platform::FileStamp partial_stamp;

std::string absolute(const std::string& path) {
  return platform::normalise_path(path, platform::current_directory());
}

bool is_partial_file(const std::string& path, const platform::FileStamp& now) {
  if (partial_path.empty() || !now.exists) return false;
  return absolute(path) == partial_path ||
         (now.device == partial_stamp.device && now.inode == partial_stamp.inode);
}

}  // namespace

void note_file_read(const std::string& path, bool whole, bool replaces_text) {
  const platform::FileStamp stamp = platform::file_stamp(path);
  if (replaces_text) {
    text_matches_its_file();
    known_path = absolute(path);
    known_stamp = stamp;
    partial_path.clear();
  }
  if (!whole) {
    partial_path = absolute(path);
    partial_stamp = stamp;
  }
}

void note_file_written(const std::string& path, bool whole_text) {
  known_path = absolute(path);
  known_stamp = platform::file_stamp(path);
  if (!whole_text) return;
  text_matches_its_file();
  if (is_partial_file(path, known_stamp)) partial_path.clear();
}

bool confirm_writing_over(const std::string& path, platform::OutputMode mode) {
  const platform::FileStamp now = platform::file_stamp(path);
  if (!now.exists) return true;
  const std::string name = path.substr(path.rfind('/') + 1);
  if (mode == platform::OutputMode::replace && is_partial_file(path, now) &&
      show_alert(Sound::bell, 2, "||'" + name + "' is only|partly in memory!|Save anyway?", 2,
                 "_Save|_Abort") != 1)
    return false;
  if (absolute(path) == known_path && !(now == known_stamp) &&
      show_alert(Sound::bell, 2, "||'" + name + "' was changed|by another program!|Save anyway?", 2, "_Save|_Abort") != 1)
    return false;
  return true;
}

void tell_of_cut_saves() {
  for (const platform::CutSave& cut : platform::take_cut_saves()) {
    const std::string name = cut.target.substr(cut.target.rfind('/') + 1);
    show_alert(Sound::bell, 3, "||A save of '" + name + "' was cut!|Its old text is kept in|'" + cut.copy + "' ", 1,
               "_OK!");
  }
}

void reset_file_identity() {
  known_path.clear();
  known_stamp = {};
  partial_path.clear();
  partial_stamp = {};
}

}  // namespace vellux
