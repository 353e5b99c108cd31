// What the screen and the editing keys read of the current file and of the
// page layout. Read and Write (files/) set the file's name and directory,
// the Layout panel (print/, with the rest of the layout) the two values here.
#pragma once

#include <cstdint>
#include <string>

namespace vellux {

extern std::string file_dir;   // directory of the current file, ends in "/" or is empty
extern std::string file_name;  // the current file, without its directory

extern int32_t text_width;   // "Text width:" in columns, also the right margin for typing
extern int32_t text_length;  // "Text length:", lines of text a printed page

}  // namespace vellux
