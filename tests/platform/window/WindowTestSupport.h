/*
 * Shared helpers for the window tests: a logged window class, a drain of the message queue, and
 * builders for the SDL events the tests push into the queue. LoggingProc and the other logging
 * procedures append to the single SentLog, which tests compare with expected Seen lists; PrintTo
 * makes gtest show mismatches in hex. TestWindow's constructor and destructor both drain the
 * queue, so each test starts with an empty log and leaves no messages for the next.
 */
#pragma once
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

// A window of a double-click class whose procedure records what it is sent, and helpers that push SDL
// events at it the way the video driver would.
struct Seen {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    // Defaulted equality lets whole vectors of Seen be compared with EXPECT_EQ.
    bool operator==(const Seen&) const = default;
};

// gtest calls this to print mismatched values; std::dec restores the stream's base afterwards.
inline void PrintTo(const Seen& s, std::ostream* out)
{
    *out << std::hex << "{0x" << s.message << ", 0x" << s.wParam << ", 0x" << s.lParam << "}" << std::dec;
}

inline std::vector<Seen>& SentLog()
{
    // One function-local log shared by every logging window in the process; it keeps growing until
    // a test clears it.
    static std::vector<Seen> log;
    return log;
}

inline plat::LRESULT LoggingProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    SentLog().push_back(Seen{message, wParam, lParam});
    return plat::DefWindowProcA(window, message, wParam, lParam);
}

class TestWindow {
public:
    explicit TestWindow(const char* className, int x = 100, int y = 100) : m_class(className)
    {
        plat::WNDCLASSA wc;
        wc.style = plat::CS_CLASSDC | plat::CS_DBLCLKS;
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = className;
        plat::RegisterClassA(&wc);
        // The caption "test" is the title that FindWindowA matches in the cross-process queue
        // test.
        m_window = plat::CreateWindowExA(0, className, "test", plat::WS_POPUP | plat::WS_CAPTION, x, y, 640, 480);
        m_id = SDL_GetWindowID(plat::SdlWindowOf(m_window));
        // Creation can leave messages in both the queue and the log; draining and clearing here
        // means a test sees only what it triggers itself.
        Drain();
        SentLog().clear();
    }
    ~TestWindow()
    {
        plat::DestroyWindow(m_window);
        plat::UnregisterClassA(m_class);
        // Drains after destruction so that messages left for the dead window do not reach the next
        // test.
        Drain();
    }
    plat::HWND Handle() const { return m_window; }
    uint32_t Id() const { return m_id; }

    // Takes every waiting message, translating key-downs like the client's main loop.
    static std::vector<Seen> Drain()
    {
        std::vector<Seen> out;
        plat::MSG msg;
        // The cap of 1000 bounds the loop if the queue keeps refilling. Messages are translated
        // but never dispatched, yet sent ones, such as the focus test's activation messages, still
        // reach the procedure and SentLog while draining.
        for (int i = 0; i < 1000 && plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE); ++i) {
            out.push_back(Seen{msg.message, msg.wParam, msg.lParam});
            plat::TranslateMessage(&msg);
        }
        return out;
    }

private:
    const char* m_class;
    plat::HWND m_window = nullptr;
    uint32_t m_id = 0;
};

// Builds a key event; repeat becomes 0 or 1, and mod holds SDL modifier bits.
inline SDL_Event Key(uint32_t window, bool down, SDL_Scancode sc, SDL_Keycode sym, bool repeat = false, uint16_t mod = 0)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event Text(uint32_t window, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    // SDL_strlcpy cuts text that is longer than the fixed event buffer and terminates it.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

inline SDL_Event Editing(uint32_t window, const char* utf8, int start)
{
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    e.edit.windowID = window;
    SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    e.edit.start = start;
    return e;
}

inline SDL_Event Motion(uint32_t window, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event Button(uint32_t window, bool down, uint8_t button, int x, int y, uint8_t clicks = 1)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event Wheel(uint32_t window, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window;
    e.wheel.y = y;
    // The normal direction keeps the sign of y as given.
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

inline SDL_Event WindowEvent(uint32_t window, SDL_WindowEventID id)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    // The window event id is stored in one byte.
    e.window.event = static_cast<uint8_t>(id);
    return e;
}

inline void Push(const std::vector<SDL_Event>& events)
{
    // ASSERT_EQ in a void helper returns only from Push, so the calling test keeps running after a
    // failed push.
    for (SDL_Event e : events)
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
