#pragma once
#include "platform/core/WinTypes.h"
#include "platform/window/WinMessages.h"

// The one message queue of the process and its pump. SDL's events become input messages when the queue
// is looked at; window state changes (activation, focus, size, close) are sent to the window procedure
// at that moment, like the system's sent messages.
namespace plat {

// Calls the window procedure at once; 0 for an unknown window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(window, message, wParam, lParam);
}

// The default handling: WM_CLOSE destroys the window, WM_ACTIVATE with an active state gives it the
// focus, releasing F10 or a lone Alt (WM_SYSKEYUP) sends WM_SYSCOMMAND with SC_KEYMENU. Everything else
// returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace plat
