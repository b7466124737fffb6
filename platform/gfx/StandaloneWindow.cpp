/*
 * Creates an SDL window with an OpenGL 3.3 core-profile surface, shown or hidden, and registers it
 * under its own pointer as an HWND so a device can be made for it; the destructor unregisters it
 * before destroying it. If SDL video or the window cannot be started, m_window stays null and
 * nothing is registered.
 */
#include "platform/gfx/StandaloneWindow.h"
#include "platform/gfx/DeviceImpl.h"
#include "platform/window/SdlWindow.h"

namespace plat::gfx {

StandaloneWindow::StandaloneWindow(int width, int height, bool visible) {
    if (!StartSdlVideo()) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("plat_gfx", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                     SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (!w) return;
    m_window = w;
    RegisterWindow(Handle(), w);
}

StandaloneWindow::~StandaloneWindow() {
    if (!m_window) return;
    UnregisterWindow(Handle());
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
}

HWND StandaloneWindow::Handle() const { return static_cast<HWND>(m_window); }

const char* VideoDriverName() {
    const char* name = SDL_GetCurrentVideoDriver();
    // SDL gives null when no video driver is running, which becomes the empty string.
    return name ? name : "";
}

} // namespace plat::gfx
