// SDL2 loaded at run time, when a window is first wanted: batch work, the
// terminal and headless runs never load it. Calls go through the table.
#pragma once

#include <SDL.h>

#include <string>

namespace pc {

#define PC_SDL_FUNCTIONS(X)                                                                         \
  X(SDL_CloseAudioDevice) X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow)            \
  X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_GetDisplayUsableBounds)   \
  X(SDL_GetError) X(SDL_GetModState) X(SDL_GetRendererOutputSize) X(SDL_HideWindow)                 \
  X(SDL_InitSubSystem) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PollEvent)             \
  X(SDL_PushEvent) X(SDL_Quit) X(SDL_QuitSubSystem) X(SDL_RaiseWindow) X(SDL_RenderClear)          \
  X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_RenderReadPixels) X(SDL_SetHint)                     \
  X(SDL_SetRenderDrawColor) X(SDL_SetWindowSize) X(SDL_ShowWindow) X(SDL_StartTextInput)            \
  X(SDL_UpdateTexture) X(SDL_WaitEventTimeout)

struct SdlLibrary {
#define PC_SDL_POINTER(name) decltype(&::name) name = nullptr;
  PC_SDL_FUNCTIONS(PC_SDL_POINTER)
#undef PC_SDL_POINTER
};

// The loaded library, or nullptr with the reason in *why. Loaded once; a
// failure is remembered. VD_SDL_LIBRARY names another file to load.
const SdlLibrary* LoadSdl(std::string* why);

}  // namespace pc
