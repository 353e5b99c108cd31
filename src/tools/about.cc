#include "tools/about.hh"

namespace vellux {

// The box comes with the dialog panels.
void show_about_box() {}

}  // namespace vellux
