// Cells that hold no glyph, as the block element (halves, quadrants, eighths)
// or the box-drawing line that comes nearest to their pixels, else the colour
// that covers most of them.
#pragma once

#include <cstdint>

#include "platform/hosts/terminal/picture.hh"

namespace vellux::platform {

TerminalCell best_block(const uint8_t (&pixels)[16][8]);

}  // namespace vellux::platform
