/*
 * Holds the text's current form and builds its label, which leaves out final_end.
 */
#include "text/form.hh"

namespace vellux {

TextForm text_form;

std::string form_text(const TextForm& form) {
  std::string text = form.unix_ends ? "Unix, " : "DOS, ";
  text += form.utf8 ? "UTF-8" : "CP437";
  if (form.bom) text += " with BOM";
  return text;
}

}  // namespace vellux
