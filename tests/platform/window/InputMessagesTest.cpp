/*
 * Checks how SDL events pushed into the queue come out as Windows messages, comparing the drained
 * messages (message, wParam, lParam) with expected lists. Press and Join build event sequences
 * from the support header's Key and Text helpers. Other tests read IME composition strings through
 * ImmGetCompositionStringW, follow GetKeyState and GetAsyncKeyState, move the cursor and capture,
 * derive the keyboard layout and code page from LC_ALL, map scan codes, and check that each
 * composition message reads its own strings.
 */
#include "WindowTestSupport.h"
#include "platform/window/Input.h"
#include "platform/window/TextInput.h"
#include "platform/window/VirtualKeys.h"

#include <cstdlib>
#include <cstring>

using namespace plat;

namespace {

// Key-up lParams add bit 30 (key was down) and bit 31 (release) to the repeat count in bits 0 to
// 15 and the scan code in bits 16 to 23.
constexpr LPARAM kUp = 0xC0000000;             // previous state and transition bits of a key release

// The text event, when given, sits between the key-down and the key-up.
std::vector<SDL_Event> Press(uint32_t w, SDL_Scancode sc, SDL_Keycode sym, const char* text = nullptr)
{
    std::vector<SDL_Event> events{Key(w, true, sc, sym)};
    if (text != nullptr)
        events.push_back(Text(w, text));
    events.push_back(Key(w, false, sc, sym));
    return events;
}

std::vector<SDL_Event> Join(std::initializer_list<std::vector<SDL_Event>> parts)
{
    std::vector<SDL_Event> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(InputMessages, SdlEventsBecomeTheMessagesTheClientReads)
{
    TestWindow window("InputMessagesTable");
    const uint32_t w = window.Id();
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Seen> expected;
    };
    // Reading the lParams: 0x001E0001 is scan code 0x1E with a repeat count of 1; bit 24 marks
    // extended keys (0x014B0001 for Left, 0x01380001 for right Alt) and bit 29 marks Alt held
    // (0x20380001). Wheel wParams carry the delta in the high word, 120 per step, so -2 steps is
    // -240, 0xFF10; the wheel lParam is the screen position, here the client position plus 100 on
    // each axis.
    const Case cases[] = {
        {"a letter types its character after the key-down",
         Press(w, SDL_SCANCODE_A, SDLK_a, "a"),
         {{WM_KEYDOWN, 'A', 0x001E0001}, {WM_CHAR, 'a', 0x001E0001}, {WM_KEYUP, 'A', kUp | 0x001E0001}}},
        {"a held key repeats with the previous-state bit",
         {Key(w, true, SDL_SCANCODE_Q, SDLK_q), Key(w, true, SDL_SCANCODE_Q, SDLK_q, true), Key(w, false, SDL_SCANCODE_Q, SDLK_q)},
         {{WM_KEYDOWN, 'Q', 0x00100001}, {WM_KEYDOWN, 'Q', 0x40100001}, {WM_KEYUP, 'Q', kUp | 0x00100001}}},
        {"the layout decides the letter, the position the scan code",
         Press(w, SDL_SCANCODE_Q, SDLK_a),
         {{WM_KEYDOWN, 'A', 0x00100001}, {WM_KEYUP, 'A', kUp | 0x00100001}}},
        {"punctuation follows the layout too",
         Press(w, SDL_SCANCODE_SLASH, SDLK_MINUS),
         {{WM_KEYDOWN, VK_OEM_MINUS, 0x00350001}, {WM_KEYUP, VK_OEM_MINUS, kUp | 0x00350001}}},
        {"arrow keys are extended",
         Press(w, SDL_SCANCODE_LEFT, SDLK_LEFT),
         {{WM_KEYDOWN, VK_LEFT, 0x014B0001}, {WM_KEYUP, VK_LEFT, kUp | 0x014B0001}}},
        {"the number pad without Num Lock gives navigation keys",
         Press(w, SDL_SCANCODE_KP_8, SDLK_KP_8),
         {{WM_KEYDOWN, VK_UP, 0x00480001}, {WM_KEYUP, VK_UP, kUp | 0x00480001}}},
        {"Enter, Backspace and Escape type control characters",
         Join({Press(w, SDL_SCANCODE_RETURN, SDLK_RETURN), Press(w, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
               Press(w, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}),
         {{WM_KEYDOWN, VK_RETURN, 0x001C0001}, {WM_CHAR, 0x0D, 0x001C0001}, {WM_KEYUP, VK_RETURN, kUp | 0x001C0001},
          {WM_KEYDOWN, VK_BACK, 0x000E0001}, {WM_CHAR, 0x08, 0x000E0001}, {WM_KEYUP, VK_BACK, kUp | 0x000E0001},
          {WM_KEYDOWN, VK_ESCAPE, 0x00010001}, {WM_CHAR, 0x1B, 0x00010001}, {WM_KEYUP, VK_ESCAPE, kUp | 0x00010001}}},
        {"Control with a letter types its control character",
         Join({{Key(w, true, SDL_SCANCODE_LCTRL, SDLK_LCTRL)}, Press(w, SDL_SCANCODE_C, SDLK_c),
               {Key(w, false, SDL_SCANCODE_LCTRL, SDLK_LCTRL)}}),
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_KEYDOWN, 'C', 0x002E0001}, {WM_CHAR, 3, 0x002E0001},
          {WM_KEYUP, 'C', kUp | 0x002E0001}, {WM_KEYUP, VK_CONTROL, kUp | 0x001D0001}}},
        {"Alt makes system keys with the context bit; Alt's own release after a combination is plain",
         Join({{Key(w, true, SDL_SCANCODE_LALT, SDLK_LALT)}, Press(w, SDL_SCANCODE_X, SDLK_x),
               {Key(w, false, SDL_SCANCODE_LALT, SDLK_LALT)}}),
         {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}, {WM_SYSKEYDOWN, 'X', 0x202D0001},
          {WM_SYSKEYUP, 'X', kUp | 0x202D0001}, {WM_KEYUP, VK_MENU, kUp | 0x00380001}}},
        {"Alt pressed and released alone stays a system key",
         Press(w, SDL_SCANCODE_RALT, SDLK_RALT),
         {{WM_SYSKEYDOWN, VK_MENU, 0x21380001}, {WM_SYSKEYUP, VK_MENU, kUp | 0x01380001}}},
        {"F10 is a system key without Alt",
         Press(w, SDL_SCANCODE_F10, SDLK_F10),
         {{WM_SYSKEYDOWN, VK_F10, 0x00440001}, {WM_SYSKEYUP, VK_F10, kUp | 0x00440001}}},
        {"text beyond the basic plane arrives as a surrogate pair",
         {Text(w, "\xF0\x9F\x98\x80")},
         {{WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}},
        {"mouse moves carry held keys and client coordinates",
         {Key(w, true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), Motion(w, 10, 20), Key(w, false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {{WM_KEYDOWN, VK_SHIFT, 0x002A0001}, {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 20)},
          {WM_KEYUP, VK_SHIFT, kUp | 0x002A0001}}},
        {"coordinates left of and above the client area are signed 16-bit halves",
         {Motion(w, -5, -7)},
         {{WM_MOUSEMOVE, 0, static_cast<LPARAM>(0xFFF9FFFBu)}}},
        {"a second quick click of a double-click class is a double click",
         {Button(w, true, SDL_BUTTON_LEFT, 5, 6), Button(w, false, SDL_BUTTON_LEFT, 5, 6),
          Button(w, true, SDL_BUTTON_LEFT, 5, 6, 2), Button(w, false, SDL_BUTTON_LEFT, 5, 6, 2)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)}, {WM_LBUTTONUP, 0, MAKELPARAM(5, 6)},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6)}, {WM_LBUTTONUP, 0, MAKELPARAM(5, 6)}}},
        {"right and middle buttons, held together",
         {Button(w, true, SDL_BUTTON_RIGHT, 1, 2), Button(w, true, SDL_BUTTON_MIDDLE, 1, 2),
          Button(w, false, SDL_BUTTON_RIGHT, 1, 2), Button(w, false, SDL_BUTTON_MIDDLE, 1, 2)},
         {{WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2)}, {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(1, 2)},
          {WM_RBUTTONUP, MK_MBUTTON, MAKELPARAM(1, 2)}, {WM_MBUTTONUP, 0, MAKELPARAM(1, 2)}}},
        {"the wheel turns in steps of 120 at the cursor's screen position",
         {Motion(w, 30, 40), Wheel(w, 1), Wheel(w, -2)},
         {{WM_MOUSEMOVE, 0, MAKELPARAM(30, 40)}, {WM_MOUSEWHEEL, 120u << 16, MAKELPARAM(130, 140)},
          {WM_MOUSEWHEEL, 0xFF10u << 16, MAKELPARAM(130, 140)}}},
        {"a composition starts, changes and commits its result",
         {Editing(w, "ni", 2), Editing(w, "\xE4\xBD\xA0", 1), Text(w, "\xE4\xBD\xA0"), Editing(w, "", 0)},
         {{WM_IME_STARTCOMPOSITION, 0, 0}, {WM_IME_COMPOSITION, 'n', GCS_COMPSTR | GCS_CURSORPOS},
          {WM_IME_COMPOSITION, 0x4F60, GCS_COMPSTR | GCS_CURSORPOS}, {WM_IME_COMPOSITION, 0x4F60, GCS_RESULTSTR},
          {WM_IME_ENDCOMPOSITION, 0, 0}}},
        {"a composition emptied without a result is cancelled",
         {Editing(w, "ka", 2), Editing(w, "", 0)},
         {{WM_IME_STARTCOMPOSITION, 0, 0}, {WM_IME_COMPOSITION, 'k', GCS_COMPSTR | GCS_CURSORPOS},
          {WM_IME_COMPOSITION, 0, 0}, {WM_IME_ENDCOMPOSITION, 0, 0}}},
    };
    // Each case releases every key and button it presses and ends any composition it starts, so no
    // state carries into the next. A changing composition carries its first character in wParam
    // with GCS_COMPSTR and GCS_CURSORPOS, a commit GCS_RESULTSTR, and an emptied one without a
    // commit a composition message with lParam 0 before the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Push(c.events);
        EXPECT_EQ(TestWindow::Drain(), c.expected);
    }
}

TEST(InputMessages, CompositionStringsCanBeRead)
{
    TestWindow window("InputMessagesComposition");
    Push({Editing(window.Id(), "\xE4\xBD\xA0h", 1)});
    MSG msg;
    // Skips ahead to the first composition message, so the context holds the composition that
    // message reports.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_IME_COMPOSITION) {
    }
    HIMC context = ImmGetContext(window.Handle());
    ASSERT_NE(context, 0u);
    char16_t text[8] = {};
    // Lengths are in bytes, two UTF-16 units making 4, while the cursor position is in characters.
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0), 4);
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, text, sizeof text), 4);
    EXPECT_EQ(std::u16string(text), u"\u4F60h");
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0), 1);
    // A 2-byte buffer takes only the first unit and the call returns the bytes copied.
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, text, 2), 2) << "cut to the buffer";

    Push({Text(window.Id(), "\xE4\xBD\xA0h")});
    TestWindow::Drain();
    // After the commit the result string holds the text and the composition string is empty.
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0), 4);
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0), 0);
    EXPECT_TRUE(ImmReleaseContext(window.Handle(), context));
}

TEST(InputMessages, DefaultHandlingTurnsACompositionResultIntoCharacters)
{
    TestWindow window("InputMessagesImeChars");
    Push({Editing(window.Id(), "x", 1), Text(window.Id(), "\xE4\xBD\xA0\xE5\xA5\xBD")});
    MSG msg;
    // Dispatching each message lets default handling run; the cap of 100 bounds the loop.
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageA(&msg);
    std::vector<Seen> chars;
    for (const Seen& s : SentLog())
        if (s.message == WM_IME_CHAR || s.message == WM_CHAR)
            chars.push_back(s);
    // Each committed character comes as WM_IME_CHAR then WM_CHAR, in commit order.
    EXPECT_EQ(chars, (std::vector<Seen>{{WM_IME_CHAR, 0x4F60, 1}, {WM_CHAR, 0x4F60, 1}, {WM_IME_CHAR, 0x597D, 1},
                                        {WM_CHAR, 0x597D, 1}}));
}

TEST(InputMessages, ReleasingF10ReachesTheWindowAsTheMenuKey)
{
    TestWindow window("InputMessagesF10");
    Push(Press(window.Id(), SDL_SCANCODE_F10, SDLK_F10));
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    const std::vector<Seen> expected{{WM_SYSKEYDOWN, VK_F10, 0x00440001}, {WM_SYSKEYUP, VK_F10, kUp | 0x00440001},
                                     {WM_SYSCOMMAND, SC_KEYMENU, 0}};
    // Default handling of the F10 release adds WM_SYSCOMMAND with SC_KEYMENU.
    EXPECT_EQ(SentLog(), expected);
    EXPECT_NE(GetAsyncKeyState(VK_F10), 0) << "pressed since the last query";
    EXPECT_EQ(GetAsyncKeyState(VK_F10), 0);
}

TEST(InputMessages, KeyStatesFollowEventsAndRetrievedMessages)
{
    TestWindow window("InputMessagesKeyState");
    // Clears any pressed-since-last-query bit left from earlier tests.
    GetAsyncKeyState('W');
    Push({Key(window.Id(), true, SDL_SCANCODE_W, SDLK_w), Key(window.Id(), true, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)});
    MSG msg;
    // PM_NOREMOVE leaves the key-down queued: the async state already shows it, GetKeyState only
    // after the message is retrieved.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState('W')), 0x8001) << "down, and pressed since the last query";
    EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState('W')), 0x8000);
    EXPECT_GE(GetKeyState('W'), 0) << "the key-down is still in the queue";
    TestWindow::Drain();
    EXPECT_LT(GetKeyState('W'), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "Caps Lock toggled";

    Push({Key(window.Id(), false, SDL_SCANCODE_W, SDLK_w), Key(window.Id(), false, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK),
          Key(window.Id(), true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT)});
    TestWindow::Drain();
    EXPECT_EQ(GetAsyncKeyState('W'), 0);
    EXPECT_GE(GetKeyState('W'), 0);
    // A right Shift press sets both VK_SHIFT and VK_RSHIFT but leaves VK_LSHIFT up.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
    Push({Key(window.Id(), false, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT)});
    TestWindow::Drain();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    Push({Key(window.Id(), true, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK), Key(window.Id(), false, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK)});
    TestWindow::Drain();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0) << "toggled back";
}

TEST(InputMessages, CursorPositionCaptureAndCounter)
{
    TestWindow window("InputMessagesCursor", 100, 100);
    // The expected mouse move is the screen position less 100 on each axis, where this window
    // sits.
    ASSERT_TRUE(SetCursorPos(150, 160));
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 160);
    EXPECT_EQ(TestWindow::Drain(), (std::vector<Seen>{{WM_MOUSEMOVE, 0, MAKELPARAM(50, 60)}}))
        << "moving the cursor over the window is a mouse move";
    SetCursorPos(5, 5);
    EXPECT_TRUE(TestWindow::Drain().empty()) << "outside the window and without capture";

    // Returns the previous capture window, none here.
    EXPECT_EQ(SetCapture(window.Handle()), nullptr);
    EXPECT_EQ(GetCapture(), window.Handle());
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);

    // The display counter starts at 0: hiding makes it -1 and showing again 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST(InputMessages, KeyboardLayoutNamesTheLocaleAndItsCodePage)
{
    struct Case { const char* locale; HKL layout; const char* codePage; };
    const Case cases[] = {
        {"en_US.UTF-8", 0x04090409, "1252"},
        {"zh_CN.UTF-8", 0x08040804, "936"},
        {"zh_TW.UTF-8", 0x04040404, "950"},
        {"ja_JP.UTF-8", 0x04110411, "932"},
        {"ko_KR.UTF-8", 0x04120412, "949"},
        {"ru_RU.UTF-8", 0x04190419, "1251"},
        {"pl_PL.UTF-8", 0x04150415, "1250"},
        {"C", 0x04090409, "1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // The layout follows LC_ALL at each call, so setting it is enough to switch; unsetenv
        // afterwards keeps later tests on the default.
        setenv("LC_ALL", c.locale, 1);
        HKL layout = GetKeyboardLayout(0);
        EXPECT_EQ(layout, c.layout);
        char text[8] = {};
        // The size query counts the terminator, so "936" needs 4.
        EXPECT_EQ(GetLocaleInfoA(static_cast<LCID>(LOWORD(layout)), LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0),
                  static_cast<int>(std::strlen(c.codePage)) + 1);
        GetLocaleInfoA(static_cast<LCID>(LOWORD(layout)), LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text);
        EXPECT_STREQ(text, c.codePage);
    }
    unsetenv("LC_ALL");
}

TEST(InputMessages, ScanCodesMapToTheLayoutsVirtualKeys)
{
    TestWindow window("InputMessagesMapKeys");
    struct Case { const char* what; UINT code; UINT mapType; UINT expected; };
    // Scan codes map by position through the layout: 0x35 gives VK_OEM_2 here, whereas the message
    // table's SDLK_MINUS on that position took VK_OEM_MINUS from the keycode. An unused code and
    // an unknown map type both give 0.
    const Case cases[] = {
        {"the slash key by position", 0x35, MAPVK_VSC_TO_VK, VK_OEM_2},
        {"a letter", 0x1E, MAPVK_VSC_TO_VK, 'A'},
        {"a number-pad position is a navigation key", 0x47, MAPVK_VSC_TO_VK, VK_HOME},
        {"an unused scan code", 0x7F, MAPVK_VSC_TO_VK, 0},
        {"Enter to its scan code", VK_RETURN, MAPVK_VK_TO_VSC, 0x1C},
        {"F10 to its scan code", VK_F10, MAPVK_VK_TO_VSC, 0x44},
        {"an unknown map type", 0x35, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MapVirtualKeyA(c.code, c.mapType), c.expected);
    }
}

TEST(InputMessages, AKeymapChangeTellsTheActiveWindowItsNewLayout)
{
    TestWindow window("InputMessagesKeymap");
    // Shown so that it is the active window that receives the layout change.
    ShowWindow(window.Handle(), SW_SHOW);
    SDL_Event e{};
    e.type = SDL_KEYMAPCHANGED;
    Push({e});
    EXPECT_EQ(TestWindow::Drain(),
              (std::vector<Seen>{{WM_INPUTLANGCHANGE, 0, static_cast<LPARAM>(GetKeyboardLayout(0))}}));
}

namespace {

// Filled by ResultReadingProc, a plain window procedure with no other place to put them; cleared
// before use.
std::vector<std::u16string> g_results;

LRESULT ResultReadingProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_IME_COMPOSITION && (static_cast<DWORD>(lParam) & GCS_RESULTSTR) != 0) {
        HIMC context = ImmGetContext(window);
        char16_t text[128] = {};
        // 256 is the buffer's size in bytes, 128 units; the returned byte count is halved to
        // units.
        const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, text, 256);
        g_results.emplace_back(text, bytes > 0 ? static_cast<size_t>(bytes) / 2 : 0);
        ImmReleaseContext(window, context);
    }
    return 0;
}

} // namespace

TEST(InputMessages, EachCompositionMessageReadsItsOwnStrings)
{
    WNDCLASSA wc;
    wc.lpfnWndProc = ResultReadingProc;
    wc.lpszClassName = "InputMessagesTwoResults";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "test", WS_POPUP | WS_CAPTION, 0, 0, 320, 200);
    ASSERT_NE(window, nullptr);
    // Drains the creation messages, then clears results, so only the composition's results are
    // counted.
    TestWindow::Drain();
    g_results.clear();
    const uint32_t id = SDL_GetWindowID(SdlWindowOf(window));
    // Two syllables committed before the pump looks again, as a fast typist with a Hangul input method does.
    Push({Editing(id, "\xE3\x84\xB1", 1), Text(id, "\xEA\xB0\x80"), Editing(id, "\xE3\x84\xB4", 1),
          Text(id, "\xEB\x82\x98")});
    MSG msg;
    std::vector<std::u16string> composed;
    for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // The composition string is read here before dispatch and the result string inside the
        // procedure during dispatch, each against its own message.
        if (msg.message == WM_IME_COMPOSITION && (static_cast<DWORD>(msg.lParam) & GCS_COMPSTR) != 0) {
            char16_t text[8] = {};
            const LONG bytes = ImmGetCompositionStringW(ImmGetContext(window), GCS_COMPSTR, text, sizeof text);
            composed.emplace_back(text, static_cast<size_t>(bytes) / 2);
        }
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(composed, (std::vector<std::u16string>{u"\u3131", u"\u3134"}));
    EXPECT_EQ(g_results, (std::vector<std::u16string>{u"\uAC00", u"\uB098"}));
    DestroyWindow(window);
    UnregisterClassA(wc.lpszClassName);
}
