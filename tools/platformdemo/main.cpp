// platform-demo: opens a window, pumps its messages and prints each message the window procedure gets,
// one per line. Runs under a display, under Xvfb, or headless with SDL_VIDEODRIVER=offscreen.
//
//   platform-demo [--fullscreen] [--seconds N] [--connect a.b.c.d:port]
//
// --seconds ends the run after N seconds (default: until the window is closed); --connect opens a TCP
// connection with async-select notifications, so socket messages show up among the input.
#include "platform/core/Clock.h"
#include "platform/net/Winsock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace plat;

namespace {

// Looks the id up in a static table by linear search and returns nullptr for any id not listed,
// which makes DemoProc print the raw number in hex instead.
const char* MessageName(UINT message)
{
    struct Name { UINT id; const char* text; };
    // The WM_USER+1 entry names the message that ConnectAsync asks WSAAsyncSelect to post for
    // socket events.
    static const Name names[] = {
        {WM_CREATE, "WM_CREATE"}, {WM_DESTROY, "WM_DESTROY"}, {WM_SIZE, "WM_SIZE"}, {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"}, {WM_KILLFOCUS, "WM_KILLFOCUS"}, {WM_CLOSE, "WM_CLOSE"}, {WM_QUIT, "WM_QUIT"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"}, {WM_INPUTLANGCHANGE, "WM_INPUTLANGCHANGE"}, {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"}, {WM_CHAR, "WM_CHAR"}, {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"}, {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"}, {WM_IME_STARTCOMPOSITION, "WM_IME_STARTCOMPOSITION"},
        {WM_IME_ENDCOMPOSITION, "WM_IME_ENDCOMPOSITION"}, {WM_IME_COMPOSITION, "WM_IME_COMPOSITION"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"}, {WM_MOUSEMOVE, "WM_MOUSEMOVE"}, {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"}, {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"}, {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"}, {WM_RBUTTONDBLCLK, "WM_RBUTTONDBLCLK"}, {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"}, {WM_MBUTTONDBLCLK, "WM_MBUTTONDBLCLK"}, {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_IME_CHAR, "WM_IME_CHAR"}, {WM_USER + 1, "WM_USER+1"},
    };
    for (const Name& n : names)
        if (n.id == message)
            return n.text;
    return nullptr;
}

// Prints every message it receives, whether or not it has a name, then either ends the run on
// WM_DESTROY or passes the message to default handling.
LRESULT DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const char* name = MessageName(message);
    // lParam goes through uint64_t first, so a negative value prints as its 64-bit unsigned
    // pattern.
    if (name != nullptr)
        std::printf("%s wParam=0x%llx lParam=0x%llx\n", name, static_cast<unsigned long long>(wParam),
                    static_cast<unsigned long long>(static_cast<uint64_t>(lParam)));
    else
        std::printf("0x%04x wParam=0x%llx lParam=0x%llx\n", message, static_cast<unsigned long long>(wParam),
                    static_cast<unsigned long long>(static_cast<uint64_t>(lParam)));
    // Each line is flushed at once, so output that is piped or redirected keeps pace with the
    // messages.
    std::fflush(stdout);
    // The main loop ends only when it dequeues WM_QUIT, so posting it here is what ends the run
    // once the window is destroyed, both on close and on the --seconds timeout.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

SOCKET ConnectAsync(HWND window, const std::string& target)
{
    size_t colon = target.rfind(':');
    if (colon == std::string::npos)
        return INVALID_SOCKET;
    sockaddr_in address;
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(target.c_str() + colon + 1)));
    address.sin_addr.s_addr = inet_addr(target.substr(0, colon).c_str());
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Async select is registered before connect, so the connect result arrives as a WM_USER+1
    // message in the window's queue.
    if (s == INVALID_SOCKET ||
        WSAAsyncSelect(s, window, WM_USER + 1, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) == SOCKET_ERROR)
        return INVALID_SOCKET;
    // WSAEWOULDBLOCK only means the connect is still pending. Any other error is reported, but the
    // socket is still returned so main closes it at exit.
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        std::fprintf(stderr, "platform-demo: connect failed with %d\n", WSAGetLastError());
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    bool fullScreen = false;
    // -1 means no time limit.
    long seconds = -1;
    std::string target;
    // An option that needs a value but is the last argument counts as unknown, like any other
    // unrecognised argument: usage is printed and the exit code is 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0)
            fullScreen = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--connect") == 0 && i + 1 < argc)
            target = argv[++i];
        else {
            std::fprintf(stderr, "usage: platform-demo [--fullscreen] [--seconds N] [--connect a.b.c.d:port]\n");
            return 2;
        }
    }

    WNDCLASSA wc;
    // CS_DBLCLKS lets the double-click messages listed in MessageName reach the window.
    wc.style = CS_CLASSDC | CS_DBLCLKS;
    wc.lpfnWndProc = DemoProc;
    wc.lpszClassName = "PlatformDemo";
    RegisterClassA(&wc);
    HWND window = fullScreen ? CreateWindowExA(WS_EX_TOPMOST, "PlatformDemo", "platform-demo", WS_POPUP, 0, 0, 800, 600)
                             : CreateWindowExA(0, "PlatformDemo", "platform-demo", WS_POPUP | WS_CAPTION, 100, 100, 640, 480);
    if (window == nullptr) {
        std::fprintf(stderr, "platform-demo: no window could be made\n");
        return 1;
    }
    ShowWindow(window, SW_SHOWDEFAULT);

    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    // A socket exists only when --connect was given; otherwise s stays INVALID_SOCKET and is never
    // closed.
    SOCKET s = target.empty() ? INVALID_SOCKET : ConnectAsync(window, target);

    // GetTickCount is in milliseconds. The unsigned subtraction at the timeout check stays correct
    // across a 32-bit wraparound.
    const uint32_t start = GetTickCount();
    MSG msg;
    for (;;) {
        // All queued messages are drained before the timeout check or the sleep.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is not dispatched, so DemoProc never prints it. Its wParam carries the code
            // given to PostQuitMessage.
            if (msg.message == WM_QUIT)
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        // For example, --seconds 2 ends the run after 2000 ms. DestroyWindow leads DemoProc to
        // post WM_QUIT, and continue goes straight back to PeekMessageA to pick it up.
        if (seconds >= 0 && GetTickCount() - start >= static_cast<uint32_t>(seconds) * 1000u) {
            DestroyWindow(window);
            continue;
        }
        // A frame would run here; the demo has nothing to draw.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The socket is closed before WSACleanup.
    if (s != INVALID_SOCKET)
        closesocket(s);
    WSACleanup();
    UnregisterClassA("PlatformDemo");
    // msg still holds the WM_QUIT that ended the loop, so this is the 0 that DemoProc passed.
    std::printf("WM_QUIT exit code %d\n", static_cast<int>(msg.wParam));
    return static_cast<int>(msg.wParam);
}
