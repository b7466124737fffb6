#pragma once
#include "platform/core/WinTypes.h"

// A window of the layer's own, for programs and tests that draw without the window system's message loop:
// hidden (offscreen) or shown (a real window under X), created with an OpenGL surface.
namespace plat::gfx {

class StandaloneWindow {
public:
    StandaloneWindow(int width, int height, bool visible);
    ~StandaloneWindow();
    StandaloneWindow(const StandaloneWindow&) = delete;
    StandaloneWindow& operator=(const StandaloneWindow&) = delete;

    bool Ok() const { return m_window != nullptr; }
    HWND Handle() const;   // what the device is created for; null when the window could not be made

private:
    void* m_window = nullptr;
};

// The name of the video driver in use ("offscreen", "x11"), or "" before any window exists.
const char* VideoDriverName();

} // namespace plat::gfx
