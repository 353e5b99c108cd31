// A file written whole by a thread of its own, so that the caller never
// waits for the disk: the bytes go to a temporary file beside it, flushed,
// which is then renamed over it (a kill at any moment leaves the old file or
// the new one). One file at a time; a newer request replaces one not begun.
#pragma once

#include <string>

namespace vellux::platform {

// Hands the bytes over; they are written after any write under way.
void write_in_background(const std::string& path, std::string bytes);
// Waits until nothing is being written or waits to be.
void finish_background_writes();
// True while a write is under way or waits to be.
bool background_write_busy();
// Drops a write that has not begun, waits for the one under way, and
// removes the file.
void remove_background_file(const std::string& path);

}  // namespace vellux::platform
