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

// The case question, then the search field; the answers go to
// case_sensitive and find_text.
void ask_find_text();
// One search step from the character after the cursor to the end of the text:
// on an occurrence the cursor goes there and the window is redrawn, else the
// not-found alert reports match_count and empties it.
void find_next();
// replace_text in place of the find_text-long occurrence at the cursor, with
// the line-length question when the line would reach 80 characters.
void replace_match();
// Replace All: find_next and replace_match for every occurrence from the
// cursor to the end of the text, ending as the failing find_next ends (its
// not-found alert), drawn as DrawnWhenShown draws.
void replace_all();

// While one is alive, the redraws of find_next and replace_match are drawn
// only when a host could show them (about once a display refresh); the
// screen is brought up to date before any alert and when it ends, so what
// can be seen is always what drawing every step would show.
class DrawnWhenShown {
 public:
  DrawnWhenShown();
  ~DrawnWhenShown();
  DrawnWhenShown(const DrawnWhenShown&) = delete;
  DrawnWhenShown& operator=(const DrawnWhenShown&) = delete;
};

void reset_search_globals();

}  // namespace vellux
