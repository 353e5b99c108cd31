// The boxes and frames of the platform's elements and the editor's windows:
// a filled box, a one-colour outline, a bevel and the dotted outline of a
// drag. Each draws in the write mode set and leaves the foreground at the
// colour it drew last. The box and the frames are recorded beside the pixels
// as a fill and a frame (screen.hh, drawn_widgets); the dotted outline is
// pixels only.
#pragma once

#include "platform/rect.hh"

namespace vellux::platform {

// The rectangle filled, its edges included.
void fill_box(const Rect& r, int colour);
// The four edges in one colour (in replace mode: the corners are drawn twice).
void draw_outline(const Rect& r, int colour);
// The top and left edges in `top_left`, then the bottom and right edges in
// `bottom_right`, which therefore takes the top right and bottom left corners:
// raised with the light colour first, sunken with the dark one first.
void draw_bevel(const Rect& r, int top_left, int bottom_right);
// Every other pixel of the edges (those with x + y even), each drawn once,
// so that in exclusive-or mode a second drawing takes the outline away.
void draw_dotted_outline(const Rect& r, int colour);

}  // namespace vellux::platform
