// The file selector: a modal dialog that lists a directory (subdirectories
// first, then the files the mask lets through, sorted; ".." goes up; names
// beginning with "." only when asked for) with an editable name field, OK and
// Cancel. Keyboard: arrows, PgUp/PgDn, Home/End, Tab between the list and the
// field, typing a name or a whole path (a name with "*" or "?" becomes the
// mask), Enter, Esc, Backspace in the list for the parent, Alt+H for hidden
// names. Mouse: click selects, double click opens a directory or chooses a
// file, the scroll bar moves through long lists. Drawn in the colours of
// entries 3 and 5 of the colour table; the screen under it is put back.
#pragma once

#include <string>
#include <string_view>

namespace vellux::platform {

// `mask` is a directory and a name pattern ("docs/*.*", "*.*" for the
// current directory); `default_name` fills the name field. Returns the full
// path of the choice, or "" when cancelled.
std::string file_selector(std::string_view title, std::string_view mask, std::string_view default_name);

}  // namespace vellux::platform
