/*
 * Turns each SDL event into this layer's window messages. Keys, text, mouse moves, buttons and the
 * wheel become queued input through QueueInput, while focus, close and size events go at once to
 * the activation functions or to SendMessageA. Each handler first updates the shared async key
 * table, so GetAsyncKeyState-style queries match the messages already queued. A target window
 * comes from SDL's window id, else the focus, else the oldest window. FinishEventBatch closes a
 * composition whose editing text SDL emptied when no committed text followed in the events
 * translated before it.
 */
#include "platform/window/Input.h"
#include "platform/window/TextInput.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowObject.h"

namespace plat::detail {
namespace {

// It is never cleared on Alt's own release; the next first press sets it again.
bool g_altAlone = false;      // Alt is down and no other key went down since

// Null only when the id matches no window, nothing has the focus and no window exists.
HWND TargetOf(uint32_t windowId)
{
    if (WindowObject* w = WindowFromSdlId(windowId))
        return w;
    if (HWND focus = GetFocus())
        return focus;
    return AnyWindow();
}

// Modifiers are kept per side in the async table by scancode, so left and right Shift, Control and
// Alt stay apart; every other key keeps its own code.
int SideKey(SDL_Scancode sc, int vk)
{
    switch (sc) {
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return vk;
    }
}

// Each coordinate is cut to a signed 16-bit word, so positions left of or above the window
// survive: x = -5 gives a low word of 0xFFFB.
LPARAM PackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(x)), static_cast<WORD>(static_cast<int16_t>(y)));
}

// Built from the async table at the moment of queuing, not from the SDL event.
WPARAM MouseKeys()
{
    WPARAM keys = 0;
    if (AsyncKeyDown(VK_LBUTTON)) keys |= MK_LBUTTON;
    if (AsyncKeyDown(VK_RBUTTON)) keys |= MK_RBUTTON;
    if (AsyncKeyDown(VK_MBUTTON)) keys |= MK_MBUTTON;
    if (AsyncKeyDown(VK_SHIFT)) keys |= MK_SHIFT;
    if (AsyncKeyDown(VK_CONTROL)) keys |= MK_CONTROL;
    return keys;
}

// lParam of key messages: repeat count 1, scan code, extended flag, Alt held (bit 29), previous state
// (bit 30), transition (bit 31, set when released).
void OnKey(const SDL_KeyboardEvent& e)
{
    KeyInfo key = KeyFromSdl(e.keysym);
    // Keys with no virtual key give no message and leave the async table untouched.
    if (key.vk == 0)
        return;
    HWND window = TargetOf(e.windowID);
    bool down = e.type == SDL_KEYDOWN;
    int side = SideKey(e.keysym.scancode, key.vk);
    // Read before SetAsyncKey, so this is the state before this event; it sets bit 30 and tells an
    // auto-repeat from a first press.
    bool wasDown = AsyncKeyDown(side);
    SetAsyncKey(side, down);
    // The table is updated even with no target window, so later queries still see the key
    // released.
    if (window == nullptr)
        return;
    bool altHeld = AsyncKeyDown(VK_MENU);
    bool control = AsyncKeyDown(VK_CONTROL);
    bool system = false;
    if (key.vk == VK_MENU) {
        // Alt released on its own is a system key; after an Alt combination it is a plain key-up.
        system = down ? !control : g_altAlone;
        // Only a first press sets the flag, so Alt's auto-repeat after another key does not make
        // its release a system key again.
        if (down && !wasDown)
            g_altAlone = true;
    } else {
        // Alt without Control (which would be AltGr) and F10 make system keys.
        system = (altHeld && !control) || key.vk == VK_F10;
        // Only key-downs clear the flag; releasing a key pressed before Alt does not.
        if (down)
            g_altAlone = false;
    }
    // A first press of scan code 0x1E gives 0x001E0001; its release adds bits 30 and 31, giving
    // 0xC01E0001.
    uint32_t bits = 1u | static_cast<uint32_t>(key.scan) << 16;
    if (key.extended) bits |= 1u << 24;
    if (altHeld && system) bits |= 1u << 29;
    if (!down || wasDown) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    QueueInput(window, message, static_cast<WPARAM>(key.vk), static_cast<LPARAM>(bits));
}

void OnText(const SDL_TextInputEvent& e)
{
    HWND window = TargetOf(e.windowID);
    if (window == nullptr)
        return;
    std::u16string text = Utf8ToUtf16(e.text);
    // Only text that neither the open composition nor AttachTextToKeyDown takes is queued as
    // WM_CHAR.
    if (text.empty() || OnCommittedText(window, text) || AttachTextToKeyDown(window, text))
        return;
    for (char16_t unit : text)
        QueueInput(window, WM_CHAR, unit, 1);
}

void OnMotion(const SDL_MouseMotionEvent& e)
{
    HWND window = TargetOf(e.windowID);
    if (window == nullptr)
        return;
    POINT before = CursorPos();
    SetCursorFromWindow(window, e.x, e.y);
    POINT after = CursorPos();
    // A move onto the place SetCursorPos already announced is not repeated.
    if (before.x == after.x && before.y == after.y)
        return;
    QueueInput(window, WM_MOUSEMOVE, MouseKeys(), PackPoint(e.x, e.y));
}

void OnButton(const SDL_MouseButtonEvent& e)
{
    // Buttons other than left, right and middle give no message and no async state.
    int vk = 0;
    UINT downMsg = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT: vk = VK_LBUTTON; downMsg = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: vk = VK_RBUTTON; downMsg = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: vk = VK_MBUTTON; downMsg = WM_MBUTTONDOWN; break;
    default: return;
    }
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    // The async state changes before the target check, as for keys.
    SetAsyncKey(vk, down);
    HWND window = TargetOf(e.windowID);
    if (window == nullptr)
        return;
    SetCursorFromWindow(window, e.x, e.y);
    // DOWN, UP and DBLCLK follow each other in that order for every button.
    UINT message = down ? downMsg : downMsg + 1;
    WindowObject* w = LiveWindow(window);
    // SDL's click count decides: 1 gives DOWN, 2 DBLCLK, 3 DOWN, 4 DBLCLK. This happens only for
    // classes with CS_DBLCLKS; others get DOWN every time.
    if (down && e.clicks >= 2 && e.clicks % 2 == 0 && w != nullptr && (w->classStyle & CS_DBLCLKS) != 0)
        message = downMsg + 2;
    QueueInput(window, message, MouseKeys(), PackPoint(e.x, e.y));
}

void OnWheel(const SDL_MouseWheelEvent& e)
{
    HWND window = TargetOf(e.windowID);
    // Horizontal-only scrolling (y of 0) gives no message.
    if (window == nullptr || e.y == 0)
        return;
    // One notch is 120. A flipped report is negated so that its sign matches an unflipped one.
    int delta = e.y * WHEEL_DELTA;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        delta = -delta;
    // Unlike the other mouse messages, the wheel's lParam holds screen coordinates, taken from the
    // cursor.
    POINT screen = CursorPos();
    // The delta goes in the high word as a signed 16-bit value: -120 becomes 0xFF88.
    WPARAM wParam = (MouseKeys() & 0xFFFF) | static_cast<WPARAM>(static_cast<WORD>(static_cast<int16_t>(delta))) << 16;
    QueueInput(window, WM_MOUSEWHEEL, wParam, PackPoint(screen.x, screen.y));
}

void OnWindowEvent(const SDL_WindowEvent& e)
{
    // Events of windows this layer does not own are dropped.
    WindowObject* w = WindowFromSdlId(e.windowID);
    if (w == nullptr)
        return;
    HWND window = w;
    int width = 0, height = 0;
    // The size is read from the window when the event is handled, not taken from the event's data.
    SDL_GetWindowSize(w->sdl, &width, &height);
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        ActivateFromSystem(window);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Only the active window's loss deactivates the app, so a loss that comes after another
        // window gained the focus changes nothing.
        if (GetActiveWindow() == window)
            DeactivateFromSystem();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Sent at once; per the header, DefWindowProc answers WM_CLOSE by destroying the window.
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, PackPoint(width, height));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        SendMessageA(window, WM_SIZE, SIZE_MAXIMIZED, PackPoint(width, height));
        break;
    default:
        break;
    }
}

} // namespace

// A stray continuation byte, or a sequence cut short, gives U+FFFD. The byte that broke a sequence
// is read again as the next character. "é" (C3 A9) gives 0xE9, and U+1F600 gives the pair D83D
// DE00.
std::u16string Utf8ToUtf16(const char* text)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        uint32_t c = *p++;
        int more = 0;
        if (c >= 0xF0) { c &= 0x07; more = 3; }
        else if (c >= 0xE0) { c &= 0x0F; more = 2; }
        else if (c >= 0xC0) { c &= 0x1F; more = 1; }
        else if (c >= 0x80) { c = 0xFFFD; }
        for (; more > 0; --more) {
            if ((*p & 0xC0) != 0x80) { c = 0xFFFD; break; }
            c = c << 6 | (*p++ & 0x3F);
        }
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(event.key);
        break;
    case SDL_TEXTINPUT:
        OnText(event.text);
        break;
    case SDL_TEXTEDITING:
        if (HWND window = TargetOf(event.edit.windowID))
            OnTextEditing(window, event.edit.text, event.edit.start);
        break;
    case SDL_MOUSEMOTION:
        OnMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        OnWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        OnWindowEvent(event.window);
        break;
    case SDL_KEYMAPCHANGED:
        if (HWND window = GetActiveWindow())
            QueueInput(window, WM_INPUTLANGCHANGE, 0, static_cast<LPARAM>(GetKeyboardLayout(0)));
        break;
    default:
        break;
    }
}

// Ends the composition only if SDL emptied its editing text and no committed text came after it.
void FinishEventBatch()
{
    EndOpenComposition();
}

} // namespace plat::detail
