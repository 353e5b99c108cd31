/*
 * Folds a copy of the text through fold_table.
 */
#include "text/fold.hh"

namespace vellux {

std::string upper_fold(std::string_view s) {
  std::string out(s);
  // The reference makes each fold land in out.
  for (char& c : out) c = fold_byte(c);
  return out;
}

}  // namespace vellux
