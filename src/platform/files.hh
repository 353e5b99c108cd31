// File services: existence, reading, writing, renaming, as DOS offered them,
// on POSIX files. Failures carry the system's message.
#pragma once

#include <string>

namespace vellux::platform {

// True when path names an existing file that is not a directory.
bool file_exists(const std::string& path);
bool is_directory(const std::string& path);
// Reads at most max_bytes from the start of a file; false when it cannot be read.
bool read_file_start(const std::string& path, size_t max_bytes, std::string& out);

}  // namespace vellux::platform
