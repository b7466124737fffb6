#pragma once
#include "platform/core/WinTypes.h"
#include "platform/window/WinMessages.h"

// Window classes and top-level windows, one SDL window each. All of it belongs to the main thread, except
// PostMessage, which any thread may call. Once FindWindowA or a window has been used, message boxes
// (platform/core/DebugOutput.h) appear as dialogs wherever SDL can show one; a run with the offscreen or
// dummy video driver still prints them.
namespace plat {

using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the client gives a class: no icon, cursor, brush, menu or extra bytes exist on this platform.
struct WNDCLASSA {
    UINT style = 0;                     // CS_DBLCLKS turns a second quick click into a ..DBLCLK message
    WNDPROC lpfnWndProc = nullptr;
    const char* lpszClassName = nullptr;
};

// 0 when the class exists already or the description is incomplete.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// FALSE while a window of the class still exists, or when no such class is registered.
BOOL UnregisterClassA(const char* className);

// A top-level window at (x, y) whose client area is width by height. WS_CAPTION makes a decorated
// window; WS_POPUP without WS_CAPTION a borderless one, and with WS_EX_TOPMOST a full-screen one. Every
// window can carry an OpenGL context. Sends WM_CREATE; returns null when the class is unknown or SDL
// cannot make the window.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height);
// Sends WM_DESTROY, then the window and its queued messages are gone.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// A window of the class in this process, or in any other process of this user on this machine (detected
// through a lock that each process holds while it has a window of the class). A window of another
// process is reported by a handle that only compares unequal to null: no call acts on it.
// With windowName, only this process's windows whose caption matches are found.
HWND FindWindowA(const char* className, const char* windowName);
// From now on message boxes appear as dialogs where a display can show them, also before any window.
void UseMessageBoxDialogs();

BOOL SetWindowTextA(HWND window, const char* text);
int GetWindowTextA(HWND window, char* text, int maxCount);   // characters copied, 0 terminated

// Returns whether the window was visible before. Showing commands other than SW_SHOWNOACTIVATE,
// SW_MINIMIZE and SW_SHOWMINIMIZED also activate the window.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);

// Activation and keyboard focus. Activating a window of an inactive application sends WM_ACTIVATEAPP
// (TRUE), then WM_ACTIVATE (WA_ACTIVE) to it; the default procedure of WM_ACTIVATE gives it the focus
// (WM_SETFOCUS). Deactivation sends WM_ACTIVATE (WA_INACTIVE), WM_ACTIVATEAPP (FALSE), WM_KILLFOCUS.
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND GetActiveWindow();
HWND SetFocus(HWND window);                  // returns the window that had the focus
HWND GetFocus();

BOOL GetClientRect(HWND window, RECT* rect);  // (0, 0, width, height)
BOOL GetWindowRect(HWND window, RECT* rect);  // the client area in screen coordinates
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// The window manager draws frames and captions outside the client area, so the outer rectangle of a
// window equals its client rectangle for every style.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// No window ever has an invalid region: the frames draw the whole client area, so WM_PAINT is never
// generated and there is nothing to validate or update.
BOOL UpdateWindow(HWND window);
BOOL ValidateRect(HWND window, const RECT* rect);

int GetSystemMetrics(int index);             // SM_CXSCREEN, SM_CYSCREEN: the desktop size; 0 otherwise

} // namespace plat
