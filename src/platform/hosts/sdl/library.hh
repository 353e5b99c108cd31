// The SDL functions the window host calls, looked up in libSDL2 when the
// host opens (load_sdl) instead of linked in: a run in a terminal or headless
// then never loads SDL and the forty libraries behind it.
//
// Inside namespace vellux::platform each name of the list is a pointer of
// the type SDL's header gives the function; it hides that declaration, so
// the host's calls read as SDL's own. A call of an SDL function missing
// from the list fails to link (the program does not link SDL).
#pragma once

#include <SDL.h>

#include <string>

#include "platform/shared_library.hh"

#define VELLUX_SDL_FUNCTIONS(X)                                                                       \
  X(SDL_ClearQueuedAudio) X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateSystemCursor)    \
  X(SDL_CreateTexture) X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture)               \
  X(SDL_DestroyWindow) X(SDL_FreeCursor) X(SDL_GetClipboardText) X(SDL_GetCurrentVideoDriver)         \
  X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds) X(SDL_GetWindowBordersSize) X(SDL_GetError) X(SDL_GetModState)            \
  X(SDL_GetQueuedAudioSize) X(SDL_GetRendererOutputSize) X(SDL_GetTicks) X(SDL_GetWindowFlags)        \
  X(SDL_GetWindowSize) X(SDL_HideWindow) X(SDL_Init) X(SDL_InitSubSystem) X(SDL_LockTexture)          \
  X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent) X(SDL_PumpEvents) X(SDL_QueueAudio) \
  X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_RaiseWindow) X(SDL_RenderClear) X(SDL_RenderCopy)            \
  X(SDL_RenderPresent) X(SDL_SetClipboardText) X(SDL_SetCursor) X(SDL_SetHint)                        \
  X(SDL_SetRenderDrawColor) X(SDL_SetTextureBlendMode) X(SDL_SetTextureScaleMode)                     \
  X(SDL_SetWindowFullscreen) X(SDL_SetWindowMinimumSize) X(SDL_SetWindowPosition) X(SDL_SetWindowSize) X(SDL_SetWindowTitle) X(SDL_ShowCursor)      \
  X(SDL_ShowWindow) X(SDL_StartTextInput) X(SDL_UnlockTexture) X(SDL_WaitEventTimeout) X(SDL_free)    \
  X(SDL_getenv)

// Functions of newer SDL releases, null where the library has none: the
// PRIMARY selection (2.26).
#if SDL_VERSION_ATLEAST(2, 26, 0)
#define VELLUX_SDL_OPTIONAL_FUNCTIONS(X) X(SDL_GetPrimarySelectionText) X(SDL_SetPrimarySelectionText)
#else
#define VELLUX_SDL_OPTIONAL_FUNCTIONS(X)
#endif

namespace vellux::platform {

#define VELLUX_SDL_POINTER(name) inline decltype(&::name) name = nullptr;
VELLUX_SDL_FUNCTIONS(VELLUX_SDL_POINTER)
VELLUX_SDL_OPTIONAL_FUNCTIONS(VELLUX_SDL_POINTER)
#undef VELLUX_SDL_POINTER

// libSDL2-2.0.so.0, for functions looked up apart from the list (x_display.cc).
SharedLibrary& sdl_library();
// Loads the library and finds every function of the list (the first call;
// later ones answer at once); false with a message naming what is missing.
// The optional ones are looked up too.
bool load_sdl(std::string& error);

}  // namespace vellux::platform
