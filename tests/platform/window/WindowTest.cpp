/*
 * Checks window creation and class rules. Class names match without regard to case, and creation
 * sends only WM_CREATE. Style bits choose between windowed and full-screen SDL windows that accept
 * an OpenGL context. Destruction sends only WM_DESTROY and releases the SDL window. Coordinate,
 * title and message-box helpers are also checked. ClassScope registers a class with RecordingProc
 * for one test and unregisters it when the test ends.
 */
#include "platform/core/DebugOutput.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>
#include <vector>

using namespace plat;

namespace {

// Message ids seen by RecordingProc; each step whose messages are compared clears it first.
std::vector<UINT> g_seen;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

struct ClassScope {
    explicit ClassScope(const char* name) : m_name(name)
    {
        WNDCLASSA wc;
        wc.style = CS_CLASSDC | CS_DBLCLKS;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = name;
        EXPECT_NE(RegisterClassA(&wc), 0);
    }
    // Unregistering fails while a window of the class exists, so tests destroy their windows
    // before the scope ends.
    ~ClassScope() { UnregisterClassA(m_name); }
    const char* m_name;
};

} // namespace

TEST(Window, CreatesWindowedAndFullScreenWindowsThatCarryOpenGl)
{
    // All expected flags must be set and all absent flags clear. A captioned popup stays windowed
    // with a border, while a topmost popup without a caption goes full screen.
    struct Case { const char* what; DWORD exStyle; DWORD style; Uint32 expected; Uint32 absent; };
    const Case cases[] = {
        {"windowed with caption", 0, WS_POPUP | WS_CAPTION, SDL_WINDOW_OPENGL, SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS},
        {"full screen popup", WS_EX_TOPMOST, WS_POPUP, SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN, 0},
    };
    ClassScope cls("WindowTestCreate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_seen.clear();
        // The lower-case name still finds the class registered as WindowTestCreate.
        HWND w = CreateWindowExA(c.exStyle, "windowtestcreate", "MorvaIen", c.style, 100, 100, 640, 480);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(g_seen, std::vector<UINT>{WM_CREATE});
        SDL_Window* sdl = SdlWindowOf(w);
        ASSERT_NE(sdl, nullptr);
        EXPECT_EQ(SDL_GetWindowFlags(sdl) & c.expected, c.expected);
        EXPECT_EQ(SDL_GetWindowFlags(sdl) & c.absent, 0u);
        RECT rc;
        ASSERT_TRUE(GetClientRect(w, &rc));
        EXPECT_EQ(rc.right, 640);
        EXPECT_EQ(rc.bottom, 480);

        // Creating and deleting a GL context shows the window was made with OpenGL support.
        SDL_GLContext gl = SDL_GL_CreateContext(sdl);
        EXPECT_NE(gl, nullptr) << SDL_GetError();
        SDL_GL_DeleteContext(gl);

        EXPECT_FALSE(UnregisterClassA("WindowTestCreate")) << "a window of the class still exists";
        g_seen.clear();
        EXPECT_TRUE(DestroyWindow(w));
        EXPECT_EQ(g_seen, std::vector<UINT>{WM_DESTROY});
        EXPECT_FALSE(IsWindow(w));
        // After destruction the handle no longer maps to an SDL window.
        EXPECT_EQ(SdlWindowOf(w), nullptr);
    }
}

TEST(Window, RefusesUnknownClassesAndDuplicateRegistrations)
{
    ClassScope cls("WindowTestTwice");
    WNDCLASSA wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "WINDOWTESTTWICE";
    EXPECT_EQ(RegisterClassA(&wc), 0) << "class names compare without case";
    // An unregistered class name makes creation fail with a null handle.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10), nullptr);
}

TEST(Window, PositionsConvertBetweenScreenAndClient)
{
    ClassScope cls("WindowTestCoords");
    HWND w = CreateWindowExA(0, "WindowTestCoords", "", WS_POPUP | WS_CAPTION, 100, 120, 320, 200);
    ASSERT_NE(w, nullptr);
    POINT p{5, 7};
    // The client origin sits exactly at the given position 100,120, so 5,7 maps to 105,127 and
    // back. AdjustWindowRect below likewise adds no frame for the caption style.
    ASSERT_TRUE(ClientToScreen(w, &p));
    EXPECT_EQ(p.x, 105);
    EXPECT_EQ(p.y, 127);
    ASSERT_TRUE(ScreenToClient(w, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
    RECT rc{0, 0, 320, 200};
    ASSERT_TRUE(AdjustWindowRect(&rc, WS_POPUP | WS_CAPTION, FALSE));
    EXPECT_EQ(rc.right, 320);
    EXPECT_EQ(rc.bottom, 200);
    ASSERT_TRUE(SetWindowTextA(w, "Morvalen 1.0"));
    char text[8];
    // The buffer holds 8 bytes, so the 12-character title is cut to its first 7 characters plus
    // the terminator, and the return value counts the characters copied.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 7);
    EXPECT_STREQ(text, "Morvale");
    DestroyWindow(w);
}

TEST(Window, MessageBoxesOfAHeadlessRunArePrinted)
{
    ASSERT_EQ(FindWindowA("no class of this name", nullptr), nullptr);
    // With a null owner, MessageBoxA writes the caption, a colon, the text and a newline to stderr
    // and returns IDOK.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Another instance of Morvalen.exe already running!", "Error", MB_OK | MB_ICONWARNING),
              IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Another instance of Morvalen.exe already running!\n");
}
