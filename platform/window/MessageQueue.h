#pragma once
#include "platform/core/WinTypes.h"
#include "platform/window/WinMessages.h"

// The one message queue of the process and its pump. Looking at the queue (PeekMessage, GetMessage)
// first turns SDL's waiting events into messages and runs the registered pollers: input becomes queued
// input messages; window state changes (activation, focus, size, close) are sent to the window procedure
// at that moment, like the system's sent messages. Retrieval order: posted messages, then WM_QUIT, then
// input messages. Everything but PostMessage and PostQuitMessage belongs to the main thread.
namespace plat {

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;            // GetTickCount when the message was made
    POINT pt;                  // cursor position in screen coordinates at that moment
};

// With window null, messages of every window and thread messages; with min = max = 0, every message id.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
// Waits for a message; FALSE when it is WM_QUIT.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// For a key-down just taken from the queue: posts the characters it typed as WM_CHAR (WM_SYSCHAR after
// WM_SYSKEYDOWN), each a UTF-16 unit, so that they come next. Backspace, Tab, Enter, Escape and Ctrl
// with a letter give their control characters. TRUE for key messages.
BOOL TranslateMessage(const MSG* msg);
// Calls the window procedure of the message's window; 0 for thread messages.
LRESULT DispatchMessageA(const MSG* msg);
// Calls the window procedure at once; 0 for an unknown window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Any thread. A message for a window that is gone when it comes up is dropped.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Any thread. WM_QUIT with the exit code comes once no posted message waits.
void PostQuitMessage(int exitCode);

// The default handling: WM_CLOSE destroys the window; WM_ACTIVATE with an active state gives it the
// focus; releasing F10 (WM_SYSKEYUP) sends WM_SYSCOMMAND with SC_KEYMENU, as the menu key; a composition
// result (WM_IME_COMPOSITION with GCS_RESULTSTR) posts one WM_IME_CHAR per UTF-16 unit, and WM_IME_CHAR
// sends WM_CHAR. Everything else returns 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    return PeekMessageA(msg, window, filterMin, filterMax, removeMsg);
}
inline BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    return GetMessageA(msg, window, filterMin, filterMax);
}
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }
inline LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(window, message, wParam, lParam);
}
inline BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageA(window, message, wParam, lParam);
}
inline LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// For other parts of the platform layer (sockets): a function the pump calls each time it looks for
// new messages, on the main thread. Registering the same function again does nothing.
void RegisterMessagePoller(void (*poll)());

} // namespace plat
