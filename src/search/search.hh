// Goto by page or line, find and replace.
#pragma once

#include <cstdint>
#include <string>

namespace vellux {

extern std::string goto_page_input;  // the last text of the page field
extern std::string goto_line_input;  // the last text of the line field
extern std::string find_text;        // the search string; folded after a search without case
extern std::string replace_text;     // the replacement string, never folded
extern bool case_sensitive;          // the last case question was answered Yes
extern bool match_found;             // the last search found an occurrence
extern int32_t match_count;          // successful search steps since the last not-found alert

void goto_command();     // Ctrl+G
void find_command();     // Ctrl+F
void replace_command();  // Ctrl+E

void reset_search_globals();

}  // namespace vellux
