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

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
// Between virtual keys and set-1 scan codes under the current layout: MAPVK_VSC_TO_VK gives the virtual
// key of the key at that position (scan code 0x35 is VK_OEM_2 on a US layout), MAPVK_VK_TO_VSC the scan
// code of a key that gives the virtual key. 0 when there is none or for other map types.
UINT MapVirtualKeyA(UINT code, UINT mapType);

BOOL GetCursorPos(POINT* point);               // screen coordinates
// Moves the cursor; over a window of this process a WM_MOUSEMOVE for the new place follows.
BOOL SetCursorPos(int x, int y);

HWND SetCapture(HWND window);                  // returns the window that had the capture
BOOL ReleaseCapture();
HWND GetCapture();

// The display counter: the cursor shows while it is 0 or more. Returns the new count.
int ShowCursor(BOOL show);

} // namespace plat
