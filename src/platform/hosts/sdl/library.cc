/*
 * Resolves the SDL function pointers from one shared library object that lives until the program
 * ends.
 */
#include "platform/hosts/sdl/library.hh"

namespace vellux::platform {

SharedLibrary& sdl_library() {
  static SharedLibrary library("libSDL2-2.0.so.0");
  return library;
}

bool load_sdl(std::string& error) {
  static bool loaded = false;
  if (loaded) return true;
  SharedLibrary& library = sdl_library();
  if (!library.open(error)) return false;
#define VELLUX_SDL_FIND(name) &&library.find(#name, name, error)
  // The && chain stops at the first name not found, leaving `loaded` false, so a later call tries
  // again.
  loaded = true VELLUX_SDL_FUNCTIONS(VELLUX_SDL_FIND);
#undef VELLUX_SDL_FIND
  [[maybe_unused]] std::string absent;
#define VELLUX_SDL_FIND_OPTIONAL(name) library.find(#name, name, absent);
  VELLUX_SDL_OPTIONAL_FUNCTIONS(VELLUX_SDL_FIND_OPTIONAL)
#undef VELLUX_SDL_FIND_OPTIONAL
  return loaded;
}

}  // namespace vellux::platform
