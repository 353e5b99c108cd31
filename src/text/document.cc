#include "text/document.hh"

namespace vellux {

std::string file_dir;
std::string file_name;

// The layout's defaults (reset_print_layout), held from the start.
int32_t text_width = 0;
int32_t text_length = 60;

}  // namespace vellux
