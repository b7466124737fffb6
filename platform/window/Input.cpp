/*
 * Keeps two 256-entry key tables, the cursor point and the capture window that the Win32-style
 * input calls read. The async table is written by SetAsyncKey, and GetAsyncKeyState reads it and
 * clears its pressed bit. The sync table is written only by NoteRetrievedMessage when a key or
 * button message is taken from the queue, so GetKeyState follows the messages the program has
 * retrieved. Left and right Shift, Control and Alt also drive their generic entry, which stays
 * down while either side is down. SetCursorPos stores the point, warps the SDL pointer and queues
 * a WM_MOUSEMOVE for the capturing or active window.
 */
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowObject.h"

#include <array>
#include <mutex>

namespace plat {
namespace {

// Every entry of both tables is a byte made only of these two flags, and the other bits stay zero.
constexpr uint8_t kDown = 0x80;
constexpr uint8_t kPressed = 0x01;     // async: pressed since the last query; sync: toggled

// The mutex is taken around the async table and the cursor; the sync table, capture and
// cursorCount are used without it.
struct InputState {
    std::mutex mutex;                  // GetAsyncKeyState may be asked from any thread
    std::array<uint8_t, 256> async{};
    std::array<uint8_t, 256> sync{};
    POINT cursor;
    HWND capture = nullptr;
    int cursorCount = 0;
};

// A function-local static, so the state is built on first use whatever the order of static
// initialisation.
InputState& S()
{
    static InputState state;
    return state;
}

// The generic Shift, Control and Alt keys are down while either of their sides is.
int GenericOf(int vk)
{
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
    }
}

// generic is one of the values GenericOf returns; anything other than Shift or Control is read as
// Alt.
bool EitherSideDown(const std::array<uint8_t, 256>& keys, int generic)
{
    switch (generic) {
    case VK_SHIFT: return ((keys[VK_LSHIFT] | keys[VK_RSHIFT]) & kDown) != 0;
    case VK_CONTROL: return ((keys[VK_LCONTROL] | keys[VK_RCONTROL]) & kDown) != 0;
    default: return ((keys[VK_LMENU] | keys[VK_RMENU]) & kDown) != 0;
    }
}

// The toggle bit flips only on a down that follows an up, so key repeat does not flip it again.
// Example: entry 0, down gives 0x81, a repeat down leaves 0x81, up gives 0x01, the next down gives
// 0x80.
void SetSyncKey(int vk, bool down)
{
    auto& keys = S().sync;
    // Masking to the low byte keeps any int inside the 256 entries.
    uint8_t& k = keys[vk & 0xFF];
    if (down && (k & kDown) == 0)
        k ^= kPressed;
    k = static_cast<uint8_t>(down ? (k | kDown) : (k & ~kDown));
    // The generic entry is recomputed from both sides, so releasing left Shift while right Shift
    // is held leaves VK_SHIFT down and its toggle unchanged.
    if (int generic = GenericOf(vk)) {
        bool any = EitherSideDown(keys, generic);
        uint8_t& g = keys[generic];
        if (any && (g & kDown) == 0)
            g ^= kPressed;
        g = static_cast<uint8_t>(any ? (g | kDown) : (g & ~kDown));
    }
}

} // namespace

namespace detail {

// Unlike the sync table, every down sets kPressed, repeats included, and an up keeps it, so a
// press is still reported if the key was released before anyone asked.
void SetAsyncKey(int vk, bool down)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto& keys = S().async;
    uint8_t& k = keys[vk & 0xFF];
    k = static_cast<uint8_t>(down ? (k | kDown | kPressed) : (k & ~kDown));
    if (int generic = GenericOf(vk)) {
        uint8_t& g = keys[generic];
        bool any = EitherSideDown(keys, generic);
        // The generic key is marked pressed only by a down of one of its sides; an up while the
        // other side is held keeps it down without a new press.
        g = static_cast<uint8_t>(any ? (g | kDown | (down ? kPressed : 0)) : (g & ~kDown));
    }
}

bool AsyncKeyDown(int vk)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return (S().async[vk & 0xFF] & kDown) != 0;
}

// Key messages carry the generic key; the side is told by the scan code and the extended flag.
void NoteRetrievedMessage(const MSG& msg)
{
    bool down = false;
    switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: down = true; break;
    case WM_KEYUP: case WM_SYSKEYUP: down = false; break;
    // Double-clicks count as a press, so the button's entry is down for them too.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: SetSyncKey(VK_LBUTTON, true); return;
    case WM_LBUTTONUP: SetSyncKey(VK_LBUTTON, false); return;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: SetSyncKey(VK_RBUTTON, true); return;
    case WM_RBUTTONUP: SetSyncKey(VK_RBUTTON, false); return;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: SetSyncKey(VK_MBUTTON, true); return;
    case WM_MBUTTONUP: SetSyncKey(VK_MBUTTON, false); return;
    default: return;
    }
    // wParam keeps only its low byte; bits 16 to 23 of lParam are the scan code and bit 24 the
    // extended flag. Both Shift keys are not extended, so right Shift is told by scan code 0x36,
    // the value the key table gives it; right Control and right Alt are the extended ones.
    int vk = static_cast<int>(msg.wParam & 0xFF);
    bool extended = (msg.lParam >> 24 & 1) != 0;
    int scan = static_cast<int>(msg.lParam >> 16 & 0xFF);
    if (vk == VK_SHIFT)
        vk = scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    else if (vk == VK_CONTROL)
        vk = extended ? VK_RCONTROL : VK_LCONTROL;
    else if (vk == VK_MENU)
        vk = extended ? VK_RMENU : VK_LMENU;
    SetSyncKey(vk, down);
}

POINT CursorPos()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().cursor;
}

// Client coordinates become screen coordinates before being stored, the form GetCursorPos reports.
void SetCursorFromWindow(HWND window, int clientX, int clientY)
{
    POINT p{clientX, clientY};
    ClientToScreen(window, &p);
    std::lock_guard<std::mutex> lock(S().mutex);
    S().cursor = p;
}

// Drops the capture only if this window holds it, so GetCapture stops returning the window.
void ForgetWindowInput(HWND window)
{
    if (S().capture == window)
        S().capture = nullptr;
}

} // namespace detail

// Reading clears kPressed. Example: a key pressed and released between two calls gives 0x0001 on
// the first call and 0 on the second.
SHORT GetAsyncKeyState(int virtualKey)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    uint8_t& k = S().async[virtualKey & 0xFF];
    SHORT result = static_cast<SHORT>(((k & kDown) != 0 ? 0x8000 : 0) | ((k & kPressed) != 0 ? 1 : 0));
    k = static_cast<uint8_t>(k & ~kPressed);
    return result;
}

SHORT GetKeyState(int virtualKey)
{
    uint8_t k = S().sync[virtualKey & 0xFF];
    // A held key gives 0xFF80, a negative SHORT that also has 0x8000 set; Caps Lock held after an
    // odd number of presses gives 0xFF81.
    return static_cast<SHORT>(((k & kDown) != 0 ? 0xFF80 : 0) | ((k & kPressed) != 0 ? 1 : 0));
}

UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    // Only the low byte is used, and scan codes are looked up without the extended flag, so a scan
    // code shared by two keys gives the non-extended one.
    if (mapType == MAPVK_VSC_TO_VK)
        return static_cast<UINT>(detail::ScanToVirtualKey(static_cast<int>(code & 0xFF), false));
    if (mapType == MAPVK_VK_TO_VSC)
        return static_cast<UINT>(detail::VirtualKeyToScan(static_cast<int>(code & 0xFF)));
    return 0;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    *point = detail::CursorPos();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().cursor = POINT{x, y};
    }
    // The move goes to the capturing window, else the active one, else any window; with none,
    // storing the point is the only effect.
    HWND target = S().capture != nullptr ? S().capture : GetActiveWindow();
    if (target == nullptr)
        target = detail::AnyWindow();
    RECT rc;
    if (target == nullptr || !GetWindowRect(target, &rc))
        return TRUE;
    // Without capture a point outside the window rectangle only updates the stored cursor; with
    // capture the move is sent even outside.
    bool inside = x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
    if (!inside && S().capture == nullptr)
        return TRUE;
    // Relative to the window rectangle, not the client area: rect left 100, top 50 and
    // SetCursorPos(130, 70) give 30, 20.
    int cx = x - rc.left;
    int cy = y - rc.top;
    SDL_WarpMouseInWindow(detail::LiveWindow(target)->sdl, cx, cy);
    // The flags come from the async table, the state now, not the last retrieved message.
    WPARAM keys = 0;
    if (detail::AsyncKeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (detail::AsyncKeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (detail::AsyncKeyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (detail::AsyncKeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (detail::AsyncKeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    // Each coordinate is packed as a signed 16-bit value, so -5 becomes 0xFFFB in its word.
    detail::QueueInput(target, WM_MOUSEMOVE, keys,
                       MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(cx)), static_cast<WORD>(static_cast<int16_t>(cy))));
    return TRUE;
}

HWND SetCapture(HWND window)
{
    // A window that is not live leaves the capture as it was; the previous holder is returned
    // either way.
    HWND old = S().capture;
    if (detail::LiveWindow(window) == nullptr)
        return old;
    S().capture = window;
    SDL_CaptureMouse(SDL_TRUE);
    return old;
}

BOOL ReleaseCapture()
{
    // SDL's capture is released only when a window held the capture.
    if (S().capture != nullptr)
        SDL_CaptureMouse(SDL_FALSE);
    S().capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return S().capture;
}

int ShowCursor(BOOL show)
{
    // The counter changes even before SDL video is up, but the SDL cursor changes only while video
    // runs. From 0, ShowCursor(FALSE) gives -1 and hides, and ShowCursor(TRUE) gives 0 and shows.
    int count = S().cursorCount += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

} // namespace plat
