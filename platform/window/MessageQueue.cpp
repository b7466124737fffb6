#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"
#include "platform/window/WindowObject.h"

namespace plat {

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr || w->proc == nullptr)
        return 0;
    return w->proc(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(window);
        return 0;
    default:
        return 0;
    }
}

} // namespace plat
