#pragma once
#include "Engine/engine/InputHandler.h"
#include "platform/core/WinTypes.h"
#include <cstdint>

// Turns the main window's input messages into calls on one target handler, keeps the mouse-button flags
// and answers the cursor position and the key state while the window has the focus. Until a target is
// given the listener is its own target, whose handlers do nothing.
class CZPH_InputListener : public CZPH_InputHandler {
public:
    static constexpr uint32_t kLeftButton = 1;
    static constexpr uint32_t kMiddleButton = 2;
    static constexpr uint32_t kRightButton = 4;

    CZPH_InputListener() = default;
    ~CZPH_InputListener() = default;

    // The window the cursor position is relative to and whose focus GetKeyState asks for; null: the screen.
    void SetWindow(plat::HWND window) { m_window = window; }
    plat::HWND Window() const { return m_window; }
    // Null makes the listener its own target again.
    void SetTarget(CZPH_InputHandler* target) { m_target = target ? target : this; }
    CZPH_InputHandler* Target() const { return m_target; }
    uint32_t ButtonFlags() const { return m_buttons; }

    // One window message to one handler call; other messages are ignored. The window is not used.
    void DispatchMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
    // In the window's client coordinates, or on the screen without a window.
    void GetCursorPos(int32_t& x, int32_t& y) const;
    // 0 while another window is in the foreground; else the asynchronous state (0x8000 held, 1 pressed
    // since the last query).
    int16_t GetKeyState(int32_t virtualKey) const;

private:
    plat::HWND m_window = nullptr;
    uint32_t m_buttons = 0;
    CZPH_InputHandler* m_target = this;
};
