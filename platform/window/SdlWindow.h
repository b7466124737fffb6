#pragma once
#include "platform/core/WinTypes.h"
#include <SDL.h>

// For the other parts of the platform layer only (graphics, text input): the SDL window behind a window
// handle. Every window is created with SDL_WINDOW_OPENGL, so a GL context can be made for it.
namespace plat {

SDL_Window* SdlWindowOf(HWND window);       // null for null, destroyed or foreign handles

} // namespace plat
