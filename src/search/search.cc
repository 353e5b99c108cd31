/*
 * Holds the inputs and results that the goto, find and replace commands share, so a later prompt
 * is given the last answer.
 */
#include "search/search.hh"

namespace vellux {

std::string goto_page_input;
std::string goto_line_input;
std::string find_text;
std::string replace_text;
bool case_sensitive = false;
bool match_found = false;
int32_t match_count = 0;

void reset_search_globals() {
  goto_page_input.clear();
  goto_line_input.clear();
  find_text.clear();
  replace_text.clear();
  case_sensitive = false;
  match_found = false;
}

}  // namespace vellux
