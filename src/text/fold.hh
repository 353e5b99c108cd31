// The upper-case fold used by case-blind search and the utilities' alerts.
#pragma once

#include <string>
#include <string_view>

namespace vellux {

// Each byte folded on its own: a-z and the code page 437 letters with a capital
// (ü é ä å ç æ ö ñ); every other byte stays. The result has the same length.
char fold_byte(char c);
std::string upper_fold(std::string_view s);

}  // namespace vellux
