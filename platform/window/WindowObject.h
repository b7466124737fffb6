#pragma once
#include "platform/window/Window.h"
#include "platform/window/MessageQueue.h"
#include <SDL.h>
#include <string>

// Internal to platform/window: what a window handle points at, and the window registry the message
// queue and the event translation share with the window functions.
namespace plat {

struct WindowObject {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    std::string className;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string caption;
    bool visible = false;
    bool destroying = false;
};

namespace detail {

bool EnsureVideo();                          // SDL's video part, started once for the process
// From now on message boxes appear as dialogs where a display can show them (MessageBoxDialog.cpp).
void InstallMessageBoxDialog();
WindowObject* LiveWindow(HWND window);       // null unless the handle names a window of this process
WindowObject* WindowFromSdlId(uint32_t id);
HWND AnyWindow();                            // the first live window, for events SDL gives no window

// Application activation driven by SDL's focus events.
void ActivateFromSystem(HWND window);
void DeactivateFromSystem();

// Message queue.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A WM_IME_COMPOSITION that carries the strings of its moment: the composition text and cursor, or the
// result; they become what ImmGetCompositionStringW reads when the message is taken from the queue.
void QueueComposition(HWND window, WPARAM wParam, LPARAM changed, const std::u16string& text, int cursor);
// Gives text to the newest queued input message when it is a key-down of that window without text yet,
// so that TranslateMessage types it; false when there is none.
bool AttachTextToKeyDown(HWND window, const std::u16string& text);
void PurgeMessages(HWND window);

// SDL events to messages (SdlEvents.cpp).
void TranslateSdlEvent(const SDL_Event& event);
void FinishEventBatch();
std::u16string Utf8ToUtf16(const char* text);

// Virtual key, set-1 scan code and extended flag of an SDL key.
struct KeyInfo {
    int vk = 0;
    int scan = 0;
    bool extended = false;
};
KeyInfo KeyFromSdl(const SDL_Keysym& key);
int ScanToVirtualKey(int scan, bool extended);      // 0 when no key has that scan code
int VirtualKeyToScan(int vk);                       // 0 when no key gives that virtual key

// Keyboard and mouse state (Input.cpp).
void SetAsyncKey(int vk, bool down);
bool AsyncKeyDown(int vk);
void NoteRetrievedMessage(const MSG& msg);
POINT CursorPos();
void SetCursorFromWindow(HWND window, int clientX, int clientY);
void ForgetWindowInput(HWND window);

// Composition (TextInput.cpp).
void OnTextEditing(HWND window, const char* text, int cursor);
void NoteCompositionRetrieved(LPARAM changed, const std::u16string& text, int cursor);
bool OnCommittedText(HWND window, const std::u16string& text);   // true when it ended a composition
void EndOpenComposition();

} // namespace detail
} // namespace plat
