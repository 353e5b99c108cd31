// File services: existence, reading, writing, renaming, as DOS offered them,
// on POSIX files. Failures carry a number in the classic numbering and the
// system's message.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellux::platform {

// A failure of a file service. Numbers: 53 file not found, 57 device I/O
// error, 61 disk full, 62 input past end of file, 64 bad file name, 67 too
// many files, 70 permission denied, 75 path/file access error, 76 path not
// found. `message` is the system's description.
struct FileError {
  int number = 0;
  std::string message;
};
constexpr int error_input_past_end = 62;

// The failure for a system error number met on `path`.
FileError file_error(int system_error, const std::string& path);
// The failure for a path that names a pipe, a socket or a device (st_mode).
FileError not_a_file_error(unsigned mode);

// True when path names an existing file that is not a directory.
bool file_exists(const std::string& path);
bool is_directory(const std::string& path);
// True when anything (a file, a directory, a device, a dangling link) has the name.
bool path_exists(const std::string& path);
// Reads at most max_bytes from the start of a file; false when it cannot be
// read or is no file (a pipe, a device).
bool read_file_start(const std::string& path, size_t max_bytes, std::string& out);

// A file open for reading.
struct InputFile {
  int fd = -1;
  long long size = 0;      // length in bytes when opened
  long long position = 0;  // the current read position, 0-based
};
// Opens a file for reading and takes its length. A directory, a pipe, a
// socket or a device is refused, and nothing is opened that could block.
bool open_input(const std::string& path, InputFile& file, FileError& error);
bool seek_input(InputFile& file, long long position, FileError& error);
// Reads exactly n bytes (fewer only at the end of the file: then `got` says
// how many); false on a failure of the system.
bool read_input(InputFile& file, char* buffer, size_t n, size_t& got, FileError& error);
void close_input(InputFile& file);

// A file being written. The bytes go to a temporary file beside the target
// (without a name where the file system allows), which takes the target's
// place only when every byte was written and flushed; Append first copies the
// old bytes into it. The new file keeps the old one's owner, ACLs, extended
// attributes and permission bits (set last, set-id bits too). Where a rename
// would change the file's identity (another hard link, a directory the user
// cannot write), the bytes are written over the file itself, after a
// complete, flushed copy of it in the state directory (a cut save leaves
// that copy, found at the next start by take_cut_saves). A link to nothing
// is written through: its destination is created. A kill at any moment
// leaves the old file or the new one and no temporary file (one left by a
// kill goes at the next save into the directory or read from it).
enum class OutputMode { replace, append };
struct OutputFile {
  bool active = false;  // opened and neither committed nor abandoned
  int fd = -1;
  OutputMode mode = OutputMode::replace;
  std::string target;     // the file the bytes are for (a link's destination)
  bool unnamed = false;   // the file being written has no name yet
  std::string temporary;  // its name, when it has one
  std::string buffer;     // bytes not yet handed to the system
  size_t unflushed = 0;   // bytes handed over since the disk was last set to work
  // The file's end as written, and how far its blocks are taken ahead of it
  // (-1: the file system does not take them ahead).
  long long written = 0, reserved = 0;
  unsigned mode_bits = 0; // the permission bits the written file ends with
  // Written over the target itself: the copy of its old bytes, and the note
  // beside the copy that names the target.
  bool in_place = false;
  bool overwritten = false;  // bytes have gone into the target
  int copy_fd = -1;
  std::string copy, copy_note;
  long long old_size = 0;
};
bool open_output(const std::string& path, OutputMode mode, OutputFile& file, FileError& error);
bool write_output(OutputFile& file, const char* bytes, size_t n, FileError& error);
// Writes the pieces one after the other, after the bytes written before,
// handing many pieces to the system at once and copying none.
bool write_output_pieces(OutputFile& file, std::span<const std::string_view> pieces, FileError& error);
// Writes what is left, flushes it to the disk and closes. For Replace, the
// temporary file then takes the target's place; when `backup` is given the
// old target keeps its bytes under that name (an older file of the name is
// deleted first).
bool commit_output(OutputFile& file, const std::string& backup, FileError& error);
// For a file that must not replace another (an emergency save): takes the
// target's name only where nothing has it, else the first free one of
// `others` in their order; `taken` is the name it got. With every name taken
// the failure is EEXIST's, and the file is given up.
bool commit_output_new(OutputFile& file, const std::vector<std::string>& others, std::string& taken,
                       FileError& error);
// Gives up a file being written: the temporary file is removed. The target
// stays as it was.
void abandon_output(OutputFile& file);
// Gives up whatever file is being written (for an end from outside).
void abandon_open_output();

// What tells a file from its later versions: its device and inode, length
// and time of change. `exists` false when nothing of the name can be found.
struct FileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0, change_seconds = 0, change_nanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::string& path);

// Temporary files of this program that a killed run left in `dir` (those
// no running writer holds) are removed.
void remove_stale_temporaries(const std::string& dir);

// Removes a file of this user that no running program holds locked.
void remove_unheld_file(const std::string& path);

// A save written over its file that was cut (the program killed): the file
// it was for, and where the complete copy of the old file now is.
struct CutSave {
  std::string target;
  std::string copy;
};
// The cut saves found in the state directory, each told once: its copy is
// given a name of its own and kept for the user.
std::vector<CutSave> take_cut_saves();

// The state directory (state_directory), made when missing; "" when it
// cannot be named or made.
std::string made_state_directory();

// True when both names lead to the same file.
bool same_file(const std::string& a, const std::string& b);

// The user's home directory, ending with "/", or "" when there is none.
std::string home_directory();
// The program's own folder for what it keeps between runs:
// $XDG_STATE_HOME/vellux/, else ~/.local/state/vellux/, ending with "/"; ""
// when neither can be named. Nothing is made here.
std::string state_directory();
// Makes a directory and the ones missing above it (mode 0700 for those
// made); true when it is there afterwards.
bool make_directories(const std::string& dir, FileError& error);

// A directory's entries for the file selector.
struct DirectoryEntry {
  std::string name;
  bool directory = false;
};
// The entries of a directory, "." and ".." left out; false with the
// system's message when it cannot be read.
bool list_directory(const std::string& path, std::vector<DirectoryEntry>& entries, FileError& error);
// An absolute path with "." and ".." and doubled "/" taken out; a directory
// path keeps its final "/". Relative paths are taken from `base`.
std::string normalise_path(const std::string& path, const std::string& base);

}  // namespace vellux::platform
