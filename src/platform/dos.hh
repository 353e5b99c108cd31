// The operating system services the editor takes from DOS on the PC: the free
// memory figure, the command tail, the current directory, the video mode and
// the keyboard's typematic rate.
#pragma once

#include <string>

namespace vellux::platform {

// The largest free memory block in bytes: VELLUX_MEMORY when it is set to a
// number, else the available physical memory; never above 2,147,483,647.
long long largest_free_memory();

// The command tail: the program's arguments joined by single spaces.
void set_command_tail(const std::string& tail);
const std::string& command_tail();

// The current directory, ending with "/".
std::string current_directory();

// Free pages of expanded memory: there is none.
int ems_free_pages();

// Video mode 12h or 3, logged and shown by the host.
void select_video_mode(int mode);

// Keyboard repeat: delay code 0..3 (250 ms steps), rate code 0..31.
void set_typematic(int delay_code, int rate_code);

}  // namespace vellux::platform
