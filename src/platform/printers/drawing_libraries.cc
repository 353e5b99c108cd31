/*
 * Opens both libraries and fills the header's function pointers; after a failure the next call
 * tries again.
 */
#include "platform/printers/drawing_libraries.hh"

#include "platform/shared_library.hh"

namespace vellux::platform {

bool load_drawing_libraries(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
  static SharedLibrary cairo("libcairo.so.2"), freetype("libfreetype.so.6");
  if (!cairo.open(error) || !freetype.open(error)) return false;
#define VELLUX_CAIRO_FIND(name) &&cairo.find(#name, name, error)
#define VELLUX_FREETYPE_FIND(name) &&freetype.find(#name, name, error)
  // Expands to true &&cairo.find("cairo_arc", cairo_arc, error) and so on, so the search stops at
  // the first missing name.
  loaded = true VELLUX_CAIRO_FUNCTIONS(VELLUX_CAIRO_FIND) VELLUX_FREETYPE_FUNCTIONS(VELLUX_FREETYPE_FIND);
#undef VELLUX_CAIRO_FIND
#undef VELLUX_FREETYPE_FIND
  return loaded;
}

}  // namespace vellux::platform
