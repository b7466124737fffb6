/*
 * Routes the window's keyboard and mouse messages to the target handler, with the listener itself
 * passed as sender. It keeps a bit set of held mouse buttons, which each button-down sets and each
 * button-up clears before the handler is called. Cursor and key queries go through the platform
 * calls, relative to the window set with SetWindow and dependent on its focus.
 */
#include "Engine/engine/InputListener.h"

#include "platform/window/Input.h"
#include "platform/window/WinMessages.h"
#include "platform/window/Window.h"

void CZPH_InputListener::DispatchMessage(plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    const uint32_t code = static_cast<uint32_t>(wParam);
    // The message's lParam is 32 bits; both halves are taken unsigned, so -1 arrives as 65535.
    const uint32_t packed = static_cast<uint32_t>(lParam);
    switch (message) {
    case plat::WM_KEYDOWN: m_target->OnKeyDown(this, code); break;
    case plat::WM_KEYUP: m_target->OnKeyUp(this, code); break;
    case plat::WM_CHAR: m_target->OnChar(this, code); break;
    case plat::WM_MOUSEMOVE:
        // The low half is x and the high half y: an lParam of 0x00C80064 gives x 100 and y 200.
        m_target->OnMouseMove(this, static_cast<int32_t>(packed & 0xFFFF), static_cast<int32_t>(packed >> 16));
        break;
    // The flag changes before the handler runs, so a handler that reads ButtonFlags already sees
    // the new state.
    case plat::WM_LBUTTONDOWN: m_buttons |= kLeftButton; m_target->OnMouseDown(this, kLeftButton); break;
    case plat::WM_LBUTTONUP: m_buttons &= ~kLeftButton; m_target->OnMouseUp(this, kLeftButton); break;
    case plat::WM_RBUTTONDOWN: m_buttons |= kRightButton; m_target->OnMouseDown(this, kRightButton); break;
    case plat::WM_RBUTTONUP: m_buttons &= ~kRightButton; m_target->OnMouseUp(this, kRightButton); break;
    case plat::WM_MBUTTONDOWN: m_buttons |= kMiddleButton; m_target->OnMouseDown(this, kMiddleButton); break;
    case plat::WM_MBUTTONUP: m_buttons &= ~kMiddleButton; m_target->OnMouseUp(this, kMiddleButton); break;
    default: break;
    }
}

void CZPH_InputListener::GetCursorPos(int32_t& x, int32_t& y) const {
    plat::POINT point{};
    plat::GetCursorPos(&point);
    if (m_window) plat::ScreenToClient(m_window, &point);
    x = static_cast<int32_t>(point.x);
    y = static_cast<int32_t>(point.y);
}

int16_t CZPH_InputListener::GetKeyState(int32_t virtualKey) const {
    // Without a window there is no focus check, and the state is read whatever window is in front.
    if (m_window && plat::GetForegroundWindow() != m_window) return 0;
    return plat::GetAsyncKeyState(virtualKey);
}
