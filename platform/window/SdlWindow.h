#pragma once
#include "platform/core/WinTypes.h"
#include <SDL.h>

// For the other parts of the platform layer only (graphics, text input): the SDL window behind a window
// handle. Every window is created with SDL_WINDOW_OPENGL, so a GL context can be made for it.
namespace plat {

SDL_Window* SdlWindowOf(HWND window);       // null for null, destroyed or foreign handles
// Starts SDL's video part, counted like SDL_InitSubSystem, with the settings every part of the layer needs;
// false when SDL cannot.
bool StartSdlVideo();

} // namespace plat
