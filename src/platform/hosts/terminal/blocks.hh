// Cells that hold no glyph, as whole cells: the box-drawing line that their
// frame lines, separators or drag rectangle make, else blank in the colour
// that covers most of them.
#pragma once

#include <cstdint>

#include "platform/hosts/terminal/picture.hh"

namespace vellux::platform {

TerminalCell best_block(const uint8_t (&pixels)[16][8]);

}  // namespace vellux::platform
