/*
 * Drives the GUI's window hook through a real message loop. A popup window's procedure offers each
 * message to the handler's OnWindowMessage first; only messages it declines are logged and routed
 * to pointer, button and character calls. Tests post mouse messages or push SDL text events, pump
 * the queue, then compare the handler's recorded event strings and the clicks that reached the
 * game. The global g_game links the procedure to the current fixture, so it is set before the
 * window exists and cleared only after the last pump.
 */
#include "gui/GUIButton.h"
#include "gui/GUIEventHandler.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUITextBox.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/platform/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace plat;

namespace {

using Events = std::vector<std::string>;

// Adds the position word of scroll-bar events.
class GameHandler : public RecordingHandler {
public:
    void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject* object) override {
        // Recorded as id, kind 11 and the int32_t position that data points to, e.g. "50:11:10".
        if (kind == kGUIEventScrollBarPos)
            events.push_back(std::to_string(eventId) + ":11:" + std::to_string(*static_cast<const int32_t*>(data)));
        else
            RecordingHandler::OnEvent(eventId, kind, data, object);
    }
};

// The game's side of the window: the GUI hook first, then the routing of pointer, buttons and characters
// to the handler; a click the GUI does not take reaches the game.
struct Game {
    GameHandler handler;
    CGUIObject root{CGUIObject::kTypeBase};
    Events gameClicks;
    std::vector<UINT> afterHook;   // messages the hook let through
};
Game* g_game = nullptr;

LRESULT GameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Game& g = *g_game;
    // A message the hook takes ends here, with no routing and no default processing.
    if (g.handler.OnWindowMessage(window, message, wParam, lParam)) return 0;
    g.afterHook.push_back(message);
    // Sign-extending each 16-bit half keeps positions left of or above the window negative.
    const int32_t x = static_cast<int16_t>(lParam & 0xFFFF), y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    switch (message) {
    case WM_MOUSEMOVE: g.handler.OnPointerMove(x, y); break;
    case WM_LBUTTONDOWN: if (!g.handler.OnLeftDown(x, y)) g.gameClicks.push_back("left down"); break;
    case WM_LBUTTONUP: if (!g.handler.OnLeftUp(x, y)) g.gameClicks.push_back("left up"); break;
    case WM_RBUTTONDOWN: if (!g.handler.OnRightDown(x, y)) g.gameClicks.push_back("right down"); break;
    case WM_RBUTTONUP: if (!g.handler.OnRightUp(x, y)) g.gameClicks.push_back("right up"); break;
    case WM_CHAR:
        // Units below 0x20 go to the handler as control keys, the rest as characters.
        if (wParam < 0x20) g.handler.OnControlKey(static_cast<uint32_t>(wParam), 1);
        else g.handler.OnCharacter(static_cast<uint32_t>(wParam), 1);
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowHook : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is created, because creation already sends messages to GameProc.
        g_game = &m_game;
        m_game.root.SetContainer(1);
        WNDCLASSA wc;
        wc.lpfnWndProc = GameProc;
        wc.lpszClassName = "GUIHookTest";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "GUIHookTest", "hook", WS_POPUP, 0, 0, 640, 480);
        ASSERT_NE(m_window, nullptr);
        Pump();
    }
    void TearDown() override {
        DestroyWindow(m_window);
        UnregisterClassA("GUIHookTest");
        // Messages left after destruction are drained while g_game still points at this fixture.
        Pump();
        g_game = nullptr;
    }
    template <class T>
    T* Add(uint32_t id, float left, float top, float right, float bottom) {
        auto* o = new T;
        o->InitFromProject(nullptr, Rect(left, top, right, bottom));
        o->SetEventId(id);
        o->SetParent(&m_game.root);
        m_game.root.GetChildList().Append(o);
        return o;
    }
    void Attach() {
        m_game.handler.AttachRoot(&m_game.root);
        // Events produced by attaching are discarded, so each test sees only its own.
        m_game.handler.Take();
    }
    // Every waiting message to the procedure, as the client's main loop does; bounded.
    void Pump() {
        MSG msg;
        // Stops after 1000 messages so a message that keeps posting more cannot hang the test;
        // TranslateMessage turns key messages into WM_CHAR.
        for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void Post(UINT message, int32_t x, int32_t y, WPARAM keys = 0) {
        // The WORD casts keep each coordinate in 16 bits, which GameProc sign-extends back.
        PostMessageA(m_window, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    Events Take() { return m_game.handler.Take(); }

    Game m_game;
    HWND m_window = nullptr;
};

} // namespace

TEST_F(WindowHook, ButtonPressAndReleaseInsideAndOutside) {
    auto* button = Add<CGUIButton>(7, 10, 10, 49, 29);
    Attach();
    const struct {
        const char* what;
        int32_t upX, upY;
        Events events;
        Events gameClicks;
    } cases[] = {
        {"inside", 30, 25, {"7:17", "7:10", "7:0:20,20", "7:6", "7:1:30,25"}, {}},
        {"outside", 300, 200, {"7:10", "7:0:20,20", "7:9", "7:1:300,200"}, {"left up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_game.gameClicks.clear();
        Post(WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
        Post(WM_LBUTTONUP, c.upX, c.upY);
        Pump();
        EXPECT_EQ(Take(), c.events);
        // Released outside, the button returns to idle and the hook does not take the release, so
        // the game sees left up.
        EXPECT_EQ(m_game.gameClicks, c.gameClicks);
        EXPECT_EQ(button->GetState(), c.upX == 30 ? CGUIButton::kStateClicked : CGUIButton::kStateIdle);
    }
    m_game.gameClicks.clear();
    Post(WM_LBUTTONDOWN, 300, 300, MK_LBUTTON);
    Pump();
    // A press away from every object is not taken by the GUI: the game sees it and no event is
    // recorded.
    EXPECT_EQ(m_game.gameClicks, (Events{"left down"}));
    EXPECT_EQ(Take(), Events{});
}

TEST_F(WindowHook, ScrollBarDraggedAndPagedByMessages) {
    auto* bar = Add<CGUIScrollBar>(50, 200, 100, 215, 199);
    bar->SetMax(10, 0);
    bar->SetPos(5, 0);
    Attach();
    Post(WM_LBUTTONDOWN, 205, 150, MK_LBUTTON);   // the thumb, 144..155
    // Dragging past the bottom gives the maximum 10, and a further drag reports nothing new;
    // dragging above the top gives 0.
    Post(WM_MOUSEMOVE, 205, 400, MK_LBUTTON);
    Post(WM_MOUSEMOVE, 205, 450, MK_LBUTTON);
    Post(WM_MOUSEMOVE, 205, 20, MK_LBUTTON);
    Post(WM_LBUTTONUP, 205, 20);
    Post(WM_LBUTTONDOWN, 205, 170, MK_LBUTTON);   // the track below the thumb: d = 56
    Post(WM_LBUTTONUP, 205, 170);
    Pump();
    // The release refreshes against the position before the last move, which changed it: 0 once more.
    EXPECT_EQ(Take(), (Events{"50:17", "50:0:205,150", "50:5:205,400", "50:11:10", "50:5:205,450", "50:5:205,20",
                              "50:11:0", "50:1:205,20", "50:11:0", "50:0:205,170", "50:11:9", "50:1:205,170"}));
    EXPECT_EQ(bar->GetPos(), 9);
}

TEST_F(WindowHook, LanguageChangeBetweenLeadAndTrailDropsTheLead) {
    Add<CGUIObject>(3, 0, 0, 9, 9);
    Attach();
    m_game.handler.SetFocus(3);
    Take();
    ASSERT_EQ(setenv("LC_ALL", "zh_CN.GB2312", 1), 0);
    PostMessageA(m_window, WM_INPUTLANGCHANGE, 0, 0);
    Pump();
    // The language change reads the code page from the locale, and GB2312 gives code page 936.
    EXPECT_EQ(m_game.handler.GetInputCodePage(), 936u);
    // "中" is D6 D0 in GB2312.
    m_game.handler.OnCharacter(0xD6, 0);
    m_game.handler.OnCharacter(0xD0, 0);
    // Lead and trail bytes join into one character event; 20013 is U+4E2D.
    EXPECT_EQ(Take(), (Events{"3:4:20013"}));
    m_game.handler.OnCharacter(0xD6, 0);
    PostMessageA(m_window, WM_INPUTLANGCHANGE, 0, 0);
    Pump();
    // A lead byte still waiting when the language changes is dropped, so a following 'a' arrives
    // alone as 97.
    m_game.handler.OnCharacter('a', 0);
    EXPECT_EQ(Take(), (Events{"3:4:97"}));
    unsetenv("LC_ALL");
    // Restores the default code page for the tests that follow.
    PostMessageA(m_window, WM_INPUTLANGCHANGE, 0, 0);
    Pump();
}

TEST_F(WindowHook, ACommittedCompositionReachesTheFocusedBoxOnce) {
    auto* box = Add<CGUITextBox>(8, 0, 0, 299, 19);
    const float area[8] = {0, 0, 299.0f / 511, 0, 299.0f / 511, 19.0f / 511, 0, 19.0f / 511};
    box->SetTexCoords(area);
    box->SetCharSize(10);
    box->SetMaxLength(10);
    Attach();
    m_game.handler.SetFocus(8);
    const uint32_t id = SDL_GetWindowID(SdlWindowOf(m_window));
    // One editing event, then the committed UTF-8 text; the box receives the commit once, as two
    // characters.
    Push({Editing(id, "zhongwen", 8), Text(id, "\xE4\xB8\xAD\xE6\x96\x87")});   // 中文
    Pump();
    EXPECT_EQ(box->GetText(), u"\u4E2D\u6587");
    // The composition's own characters come back as WM_IME_CHAR, which the hook takes.
    for (UINT m : m_game.afterHook) {
        EXPECT_NE(m, WM_IME_CHAR);
        EXPECT_NE(m, WM_CHAR);
    }
    box->Clear();
    // A commit longer than the box's maximum of 10 keeps its first 10 characters.
    Push({Editing(id, "x", 1), Text(id, "abcdefghijklmnopqrstuvwxyz01234")});
    Pump();
    EXPECT_EQ(box->GetText(), u"abcdefghij");
}
