#pragma once
#include "platform/core/WinTypes.h"

// Keyboard and mouse state as the window messages have delivered it, cursor and capture.
namespace plat {

using SHORT = int16_t;

// The state now (as far as SDL has reported it): 0x8000 while the key is down, bit 1 when it was pressed
// since the previous query of that key. Mouse buttons are VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
SHORT GetAsyncKeyState(int virtualKey);
// The state as of the last key message taken from the queue: 0x8000 while down, bit 1 toggled (Caps Lock
// and the like flip with each press).
SHORT GetKeyState(int virtualKey);

BOOL GetCursorPos(POINT* point);               // screen coordinates
// Moves the cursor; over a window of this process a WM_MOUSEMOVE for the new place follows.
BOOL SetCursorPos(int x, int y);

HWND SetCapture(HWND window);                  // returns the window that had the capture
BOOL ReleaseCapture();
HWND GetCapture();

// The display counter: the cursor shows while it is 0 or more. Returns the new count.
int ShowCursor(BOOL show);

inline constexpr UINT SPI_GETMOUSESPEED = 0x0070;
inline constexpr UINT SPI_SETMOUSESPEED = 0x0071;
// The mouse speed, 1 to 20 (10 at start). The desktop's pointer settings belong to the desktop, so the
// value is kept for this process only. SPI_GETMOUSESPEED writes an int to *pvParam; SPI_SETMOUSESPEED
// takes the speed as the pvParam pointer's value, like the system call. FALSE for other actions and
// speeds outside 1 to 20.
BOOL SystemParametersInfoA(UINT action, UINT param, void* pvParam, UINT winIni);

} // namespace plat
