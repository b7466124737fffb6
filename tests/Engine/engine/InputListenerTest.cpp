/*
 * Tests the input listener by pushing SDL events at a test window, draining the window messages
 * they become and handing each to the listener's DispatchMessage. A recording handler set as the
 * listener's target logs each call with a slot number and checks that the sender is the listener.
 * The tests cover which messages reach the handler, the button flags the listener keeps across
 * messages, the fallback to the listener's own handlers, cursor coordinates with and without a
 * window, and key states that depend on which window has the focus.
 */
#include "Engine/engine/InputListener.h"
#include "platform/window/Input.h"
#include "tests/platform/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace plat;

namespace {

// slot numbers the handler method: 0 mouse up, 1 mouse down, 2 move, 3 char, 4 key up, 5 key down;
// a and b hold its arguments, b used only by a move.
struct Call {
    int slot;
    uint32_t a;
    uint32_t b;
    bool operator==(const Call&) const = default;
};

// Lets gtest print a Call when two call lists differ.
void PrintTo(const Call& c, std::ostream* out) {
    *out << "{slot " << c.slot << ", " << c.a << ", " << c.b << "}";
}

// Records every handler call with its slot; the sender must be the listener.
class RecordingHandler : public CZPH_InputHandler {
public:
    explicit RecordingHandler(const CZPH_InputListener& listener) : m_listener(listener) {}
    std::vector<Call> calls;

    void OnMouseUp(CZPH_InputListener* s, uint32_t button) override { Record(s, {0, button, 0}); }
    void OnMouseDown(CZPH_InputListener* s, uint32_t button) override { Record(s, {1, button, 0}); }
    void OnMouseMove(CZPH_InputListener* s, int32_t x, int32_t y) override {
        Record(s, {2, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
    }
    void OnChar(CZPH_InputListener* s, uint32_t c) override { Record(s, {3, c, 0}); }
    void OnKeyUp(CZPH_InputListener* s, uint32_t key) override { Record(s, {4, key, 0}); }
    void OnKeyDown(CZPH_InputListener* s, uint32_t key) override { Record(s, {5, key, 0}); }

private:
    void Record(CZPH_InputListener* sender, Call call) {
        // The listener passes itself as sender, so any other pointer here is a failure.
        EXPECT_EQ(sender, &m_listener);
        calls.push_back(call);
    }
    const CZPH_InputListener& m_listener;
};

// Hands every message the window takes from SDL's events to the listener, as the window procedure does.
void Feed(CZPH_InputListener& listener, const std::vector<SDL_Event>& events) {
    // Events go to SDL's queue first; Drain then returns the messages the test window made of
    // them, in order, and each is dispatched with a null window handle.
    Push(events);
    for (const Seen& m : TestWindow::Drain())
        listener.DispatchMessage(nullptr, m.message, m.wParam, m.lParam);
}

} // namespace

TEST(InputListener, MessagesBecomeHandlerCallsAndButtonFlags) {
    TestWindow window("InputListenerTable");
    const uint32_t w = window.Id();
    CZPH_InputListener listener;
    RecordingHandler handler(listener);
    listener.SetTarget(&handler);
    EXPECT_EQ(listener.ButtonFlags(), 0u);
    // Flag bits match the button codes the handler receives: left 1, middle 2, right 4, so left
    // and right down give 5. Key messages carry the key code 'A' while the char message carries
    // 'a'; a move at y = -1 arrives as 65535, its low 16 bits; a second click's press yields no
    // call and no flag, though its release does.
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Call> calls;
        uint32_t flags;
    };
    // One listener through all rows: the button flags carry over.
    const Case cases[] = {
        {"a key down, its character and the key up",
         {Key(w, true, SDL_SCANCODE_A, SDLK_a), Text(w, "a"), Key(w, false, SDL_SCANCODE_A, SDLK_a)},
         {{5, 'A', 0}, {3, 'a', 0}, {4, 'A', 0}}, 0},
        {"a move above the window: y is the unsigned half 65535", {Motion(w, 5, -1)}, {{2, 5, 65535}}, 0},
        {"a move inside", {Motion(w, 300, 200)}, {{2, 300, 200}}, 0},
        {"left then right down", {Button(w, true, SDL_BUTTON_LEFT, 1, 1), Button(w, true, SDL_BUTTON_RIGHT, 1, 1)},
         {{1, 1, 0}, {1, 4, 0}}, 5},
        {"left up", {Button(w, false, SDL_BUTTON_LEFT, 1, 1)}, {{0, 1, 0}}, 4},
        {"middle down", {Button(w, true, SDL_BUTTON_MIDDLE, 1, 1)}, {{1, 2, 0}}, 6},
        {"the wheel is not the listener's", {Wheel(w, 1)}, {}, 6},
        {"middle and right up", {Button(w, false, SDL_BUTTON_MIDDLE, 1, 1), Button(w, false, SDL_BUTTON_RIGHT, 1, 1)},
         {{0, 2, 0}, {0, 4, 0}}, 0},
        {"a double click is no button-down message",
         {Button(w, true, SDL_BUTTON_LEFT, 1, 1), Button(w, false, SDL_BUTTON_LEFT, 1, 1),
          Button(w, true, SDL_BUTTON_LEFT, 1, 1, 2)},
         {{1, 1, 0}, {0, 1, 0}}, 0},
        {"the double click's release", {Button(w, false, SDL_BUTTON_LEFT, 1, 1, 2)}, {{0, 1, 0}}, 0},
    };
    // The listener is not reset between rows, so each row's flags start from the previous row's.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        handler.calls.clear();
        Feed(listener, c.events);
        EXPECT_EQ(handler.calls, c.calls);
        EXPECT_EQ(listener.ButtonFlags(), c.flags);
    }
}

TEST(InputListener, WithoutATargetEventsReachItsOwnEmptyHandlers) {
    TestWindow window("InputListenerOwnTarget");
    CZPH_InputListener listener;
    // With no target set the listener is its own target, and SetTarget(nullptr) brings that back.
    EXPECT_EQ(listener.Target(), &listener);
    RecordingHandler handler(listener);
    listener.SetTarget(&handler);
    listener.SetTarget(nullptr);
    EXPECT_EQ(listener.Target(), &listener);
    Feed(listener, {Key(window.Id(), true, SDL_SCANCODE_B, SDLK_b), Button(window.Id(), true, SDL_BUTTON_RIGHT, 2, 2),
                    Motion(window.Id(), 3, 4)});
    // The recording handler was replaced, so none of these events may reach it.
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(listener.ButtonFlags(), 4u) << "the flags still follow the buttons";
    Feed(listener, {Button(window.Id(), false, SDL_BUTTON_RIGHT, 2, 2), Key(window.Id(), false, SDL_SCANCODE_B, SDLK_b)});
}

TEST(InputListener, CursorInTheWindowOrOnTheScreen) {
    // The client area starts at screen 100,100, as the offsets below show.
    TestWindow window("InputListenerCursor", 100, 100);
    CZPH_InputListener listener;
    ASSERT_TRUE(SetCursorPos(150, 160));
    // Drains the messages the cursor move queued before the position is read.
    TestWindow::Drain();
    int32_t x = -1, y = -1;
    // Without a window the position stays in screen coordinates.
    listener.GetCursorPos(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 160);
    listener.SetWindow(window.Handle());
    // With a window the position is relative to its client area: 150 - 100 = 50.
    listener.GetCursorPos(x, y);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    SetCursorPos(20, 30);
    TestWindow::Drain();
    listener.GetCursorPos(x, y);
    EXPECT_EQ(x, -80) << "left of the client area";
    EXPECT_EQ(y, -70);
}

TEST(InputListener, KeysReadOnlyWhileTheWindowIsInTheForeground) {
    TestWindow window("InputListenerKeys");
    CZPH_InputListener listener;
    listener.SetWindow(window.Handle());
    ASSERT_TRUE(SetForegroundWindow(window.Handle()));
    // Reading the key once clears its pressed-since-last-query bit, so the next read sees only the
    // press fed below.
    GetAsyncKeyState('K');
    Feed(listener, {Key(window.Id(), true, SDL_SCANCODE_K, SDLK_k)});
    // 0x8000 marks the key as down and 0x0001 a press since the last query; the second query finds
    // the low bit cleared.
    EXPECT_EQ(static_cast<uint16_t>(listener.GetKeyState('K')), 0x8001) << "down, and pressed since the last query";
    EXPECT_EQ(static_cast<uint16_t>(listener.GetKeyState('K')), 0x8000);

    TestWindow other("InputListenerKeysOther");
    ASSERT_TRUE(SetForegroundWindow(other.Handle()));
    TestWindow::Drain();
    // With another window in the foreground the listener reports 0 although K is still down.
    EXPECT_EQ(listener.GetKeyState('K'), 0) << "another window in the foreground";
    CZPH_InputListener screenOnly;
    // A listener with no window reports the key state whichever window has the focus.
    EXPECT_EQ(static_cast<uint16_t>(screenOnly.GetKeyState('K')), 0x8000) << "without a window the focus is not asked";

    ASSERT_TRUE(SetForegroundWindow(window.Handle()));
    // The window is in the foreground again, so the 0 here comes from the released key.
    Feed(listener, {Key(window.Id(), false, SDL_SCANCODE_K, SDLK_k)});
    EXPECT_EQ(listener.GetKeyState('K'), 0);
}
