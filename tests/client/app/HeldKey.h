#pragma once
#include "platform/window/MessageQueue.h"
#include "tests/platform/window/WindowTestSupport.h"

#include <cstdint>

// A key held for the scope, as the video driver reports it to the window: the keyboard state has it down
// while the scope lasts. Only the key state is wanted: the key messages it makes are taken and dropped.
class HeldKey {
public:
    HeldKey(plat::HWND window, SDL_Scancode code, SDL_Keycode sym)
        : m_id(SDL_GetWindowID(plat::SdlWindowOf(window))), m_code(code), m_sym(sym) {
        Push(true);
    }
    ~HeldKey() { Push(false); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void Push(bool down) {
        SDL_Event e = Key(m_id, down, m_code, m_sym);
        SDL_PushEvent(&e);
        plat::MSG message;
        for (int i = 0; i < 100 && plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE); ++i) {}
    }
    uint32_t m_id;
    SDL_Scancode m_code;
    SDL_Keycode m_sym;
};
