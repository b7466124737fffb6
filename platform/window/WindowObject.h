#pragma once
#include "platform/window/Window.h"
#include <SDL.h>
#include <string>

// Internal to platform/window: what a window handle points at, and the window registry the message
// queue and the event translation share with the window functions.
namespace plat {

struct WindowObject {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string caption;
    bool visible = false;
    bool destroying = false;
};

namespace detail {

bool EnsureVideo();                          // SDL's video part, started once for the process
WindowObject* LiveWindow(HWND window);       // null unless the handle names a window of this process
WindowObject* WindowFromSdlId(uint32_t id);
HWND AnyWindow();                            // the first live window, for events SDL gives no window

// Application activation driven by SDL's focus events.
void ActivateFromSystem(HWND window);
void DeactivateFromSystem();

} // namespace detail
} // namespace plat
