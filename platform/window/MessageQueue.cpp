/*
 * Emulates a Win32 message queue on top of SDL. Two deques are kept under one mutex: posted
 * messages, which any thread adds with PostMessageA, and input messages added through QueueInput,
 * QueueComposition and AttachTextToKeyDown. Each PeekMessageA first pumps SDL events and the
 * registered pollers. It then takes the first matching posted message, else a pending WM_QUIT,
 * else the first matching input message. Taking an input message updates the GetKeyState table and
 * remembers a key-down's text for TranslateMessage, whose character messages go to the front of
 * the posted deque.
 */
#include "platform/window/MessageQueue.h"
#include "platform/core/Clock.h"
#include "platform/window/Input.h"
#include "platform/window/TextInput.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowObject.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace plat {
namespace {

struct Queued {
    MSG msg;
    std::u16string text;        // what SDL said a key-down typed; a composition message's string
    int cursor = 0;             // a composition message's cursor
};

// quit and quitCode hold one pending WM_QUIT outside the deques, returned only when no posted
// message matches.
struct Queue {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<Queued> postedMessages;
    std::deque<Queued> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<void (*)()> pollers;
    Queued lastKeyDown;         // the key-down last taken from the queue, for TranslateMessage
    bool haveLastKeyDown = false;
};

Queue& Q()
{
    static Queue queue;
    return queue;
}

// The time comes from GetTickCount at queueing. SameMessage compares it too, so equal key-downs
// queued at different ticks differ.
MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    return m;
}

// A null window matches every window, and a 0, 0 range matches every message.
bool Matches(const MSG& m, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && m.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return m.message >= filterMin && m.message <= filterMax;
}

bool SameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

// Drains every SDL event before the pollers run. The poller list is copied under the lock and run
// without it, so a poller may post messages.
void Pump()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            detail::TranslateSdlEvent(event);
        detail::FinishEventBatch();
    }
    std::vector<void (*)()> pollers;
    {
        std::lock_guard<std::mutex> lock(Q().mutex);
        pollers = Q().pollers;
    }
    for (auto poll : pollers)
        poll();
}

// Drops messages whose window is gone (posted from another thread after it was destroyed).
bool Deliverable(const MSG& m)
{
    return m.hwnd == nullptr || detail::LiveWindow(m.hwnd) != nullptr;
}

// Scans in order and erases undeliverable messages it passes, but none after the first match.
// Without remove the match is copied and stays, and taken is untouched.
bool Take(std::deque<Queued>& from, MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove, Queued* taken)
{
    for (auto it = from.begin(); it != from.end();) {
        if (!Deliverable(it->msg)) {
            it = from.erase(it);
            continue;
        }
        if (Matches(it->msg, window, filterMin, filterMax)) {
            *msg = it->msg;
            if (remove) {
                *taken = std::move(*it);
                from.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

bool Look(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    Queue& q = Q();
    bool remove = (removeMsg & PM_REMOVE) != 0;
    Queued taken;
    bool found = false;
    bool fromInput = false;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        found = Take(q.postedMessages, msg, window, filterMin, filterMax, remove, &taken);
        // WM_QUIT is offered only when the filter is empty or spans WM_QUIT; a peek without
        // PM_REMOVE leaves it pending.
        if (!found && q.quit && ((filterMin == 0 && filterMax == 0) || (filterMin <= WM_QUIT && WM_QUIT <= filterMax))) {
            *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
            msg->pt = detail::CursorPos();
            if (remove)
                q.quit = false;
            return true;
        }
        if (!found) {
            found = Take(q.input, msg, window, filterMin, filterMax, remove, &taken);
            fromInput = found;
        }
    }
    // Runs after the lock is released. Only removed input messages change the GetKeyState table,
    // so peeks and posted messages leave it as it was.
    if (found && remove && fromInput) {
        detail::NoteRetrievedMessage(*msg);
        if (msg->message == WM_IME_COMPOSITION)
            detail::NoteCompositionRetrieved(msg->lParam, taken.text, taken.cursor);
        if (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) {
            q.lastKeyDown = std::move(taken);
            q.haveLastKeyDown = true;
        }
    }
    return found;
}

// What a key-down types when SDL gave no text for it.
std::u16string ControlCharacters(int vk)
{
    switch (vk) {
    case VK_BACK: return u"\x08";
    case VK_TAB: return u"\x09";
    case VK_RETURN: return u"\x0D";
    case VK_ESCAPE: return u"\x1B";
    default: break;
    }
    // Example: with Control held, vk 'C' (67) gives 67 - 65 + 1 = 3.
    bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (control && vk >= 'A' && vk <= 'Z')
        return std::u16string(1, static_cast<char16_t>(vk - 'A' + 1));
    return {};
}

} // namespace

namespace detail {

// The cursor is stamped at queueing, but the message reaches GetKeyState only when it is taken.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m = MakeMsg(window, message, wParam, lParam);
    m.pt = CursorPos();
    std::lock_guard<std::mutex> lock(Q().mutex);
    Q().input.push_back(Queued{m, {}});
}

void QueueComposition(HWND window, WPARAM wParam, LPARAM changed, const std::u16string& text, int cursor)
{
    MSG m = MakeMsg(window, WM_IME_COMPOSITION, wParam, changed);
    m.pt = CursorPos();
    std::lock_guard<std::mutex> lock(Q().mutex);
    Q().input.push_back(Queued{m, text, cursor});
}

// Text is attached only to the newest input message, and only if it is a key-down for this window
// with no text yet. Any message queued after the key-down makes this return false.
bool AttachTextToKeyDown(HWND window, const std::u16string& text)
{
    std::lock_guard<std::mutex> lock(Q().mutex);
    auto& input = Q().input;
    if (input.empty())
        return false;
    Queued& last = input.back();
    if (last.msg.hwnd != window || (last.msg.message != WM_KEYDOWN && last.msg.message != WM_SYSKEYDOWN) ||
        !last.text.empty())
        return false;
    last.text = text;
    return true;
}

// Also forgets that window's remembered key-down, so TranslateMessage cannot use its text.
void PurgeMessages(HWND window)
{
    std::lock_guard<std::mutex> lock(Q().mutex);
    auto gone = [&](const Queued& q) { return q.msg.hwnd == window; };
    auto& posted = Q().postedMessages;
    posted.erase(std::remove_if(posted.begin(), posted.end(), gone), posted.end());
    auto& input = Q().input;
    input.erase(std::remove_if(input.begin(), input.end(), gone), input.end());
    if (Q().haveLastKeyDown && Q().lastKeyDown.msg.hwnd == window)
        Q().haveLastKeyDown = false;
}

} // namespace detail

BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (msg == nullptr)
        return FALSE;
    // Every peek pumps first, so the queue holds SDL events up to this call.
    Pump();
    return Look(msg, window, filterMin, filterMax, removeMsg) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (msg == nullptr)
        return FALSE;
    for (;;) {
        if (PeekMessageA(msg, window, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Nothing yet: wait a little for SDL or for another thread's post, then pump again (the pollers
        // have no descriptor to wait on here).
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
            // A post from another thread does not end this SDL wait, so it is seen after the 10 ms
            // timeout at most; without SDL the post's notify ends the wait.
            SDL_WaitEventTimeout(nullptr, 10);
        } else {
            std::unique_lock<std::mutex> lock(Q().mutex);
            Q().posted.wait_for(lock, std::chrono::milliseconds(10));
        }
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr)
        return FALSE;
    UINT m = msg->message;
    // Key-ups give TRUE with nothing queued; other messages give FALSE.
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)
        return (m == WM_KEYUP || m == WM_SYSKEYUP) ? TRUE : FALSE;
    Queue& q = Q();
    std::u16string text;
    // The text is used only for the exact key-down last taken, and any call clears that memory, so
    // a second call for the same message falls back to ControlCharacters.
    if (q.haveLastKeyDown && SameMessage(q.lastKeyDown.msg, *msg))
        text = q.lastKeyDown.text;
    q.haveLastKeyDown = false;
    if (text.empty())
        text = ControlCharacters(static_cast<int>(msg->wParam));
    UINT charMessage = m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    std::lock_guard<std::mutex> lock(q.mutex);
    // Pushed to the front in reverse, so the units come out first and in order: "ab" pushes 'b'
    // then 'a'. Each copies the key-down's window, time and cursor.
    for (size_t i = text.size(); i-- > 0;) {
        MSG c = *msg;
        c.message = charMessage;
        c.wParam = text[i];
        q.postedMessages.push_front(Queued{c, {}});
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    // A message with no window is not dispatched and gives 0.
    if (msg == nullptr || msg->hwnd == nullptr)
        return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// Calls the window procedure directly on the calling thread; a dead window, or one without a
// procedure, gives 0.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr || w->proc == nullptr)
        return 0;
    return w->proc(window, message, wParam, lParam);
}

// Returns TRUE even for a window that is gone; Take discards such messages when it reaches them.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m = MakeMsg(window, message, wParam, lParam);
    {
        std::lock_guard<std::mutex> lock(Q().mutex);
        Q().postedMessages.push_back(Queued{m, {}});
    }
    Q().posted.notify_all();
    return TRUE;
}

// Only one quit is kept: a second call before retrieval replaces the code.
void PostQuitMessage(int exitCode)
{
    {
        std::lock_guard<std::mutex> lock(Q().mutex);
        Q().quit = true;
        Q().quitCode = exitCode;
    }
    Q().posted.notify_all();
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(window);
        return 0;
    case WM_SYSKEYUP:
        // Releasing F10 as a system key sends SC_KEYMENU through WM_SYSCOMMAND.
        if (wParam == static_cast<WPARAM>(VK_F10))
            SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_IME_COMPOSITION:
        // The first call's byte count sizes the buffer in UTF-16 units, so 6 bytes give 3 units.
        // Each unit is posted as a WM_IME_CHAR, which this procedure passes on as WM_CHAR.
        if ((static_cast<DWORD>(lParam) & GCS_RESULTSTR) != 0) {
            HIMC context = ImmGetContext(window);
            LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
            std::u16string result(bytes > 0 ? static_cast<size_t>(bytes) / 2 : 0, u'\0');
            if (!result.empty())
                ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
            for (char16_t unit : result)
                PostMessageA(window, WM_IME_CHAR, unit, 1);
        }
        return 0;
    case WM_IME_CHAR:
        return SendMessageA(window, WM_CHAR, wParam, lParam);
    default:
        return 0;
    }
}

// Registering the same function twice keeps one entry; Pump runs the pollers in registration
// order.
void RegisterMessagePoller(void (*poll)())
{
    std::lock_guard<std::mutex> lock(Q().mutex);
    auto& pollers = Q().pollers;
    if (std::find(pollers.begin(), pollers.end(), poll) == pollers.end())
        pollers.push_back(poll);
}

} // namespace plat
