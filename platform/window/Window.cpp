/*
 * Keeps the process's registry of window classes and windows. Each HWND is the address of a
 * WindowObject the registry owns, and LiveWindow checks any handle against that list before use.
 * Creating a window makes a hidden SDL window, registers it, sends WM_CREATE and then shows it if
 * WS_VISIBLE asks. The registry's active and focus fields are changed only through Activate,
 * DeactivateApp and ChangeFocus. These send WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS and
 * WM_SETFOCUS at once, both for calls here and for SDL focus events. A per-class file lock lets
 * FindWindowA see a window of that class in another process.
 */
#include "platform/window/Window.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/WindowObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace plat {
namespace {

// While a process has a window of a class, it holds a shared lock on a file named after the class, so
// that another process can tell that such a window runs without any window system support.
class ClassLock {
public:
    // The class name is hex-encoded byte by byte, so any character is usable in a file name: "Ab"
    // gives ".../mvl-window-class-4162.lock".
    static std::string PathFor(const char* className)
    {
        const char* dir = std::getenv("XDG_RUNTIME_DIR");
        if (dir == nullptr || *dir == '\0')
            dir = "/tmp";
        std::string path = std::string(dir) + "/mvl-window-class-";
        char hex[3];
        for (const char* p = className; *p != '\0'; ++p) {
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*p));
            path += hex;
        }
        return path + ".lock";
    }

    // Takes the lock at most once while the descriptor is open. A failure to open or lock leaves
    // the class without a lock and reports nothing. An OFD lock belongs to the open file
    // description, so it lasts until Release closes it. Because it is a shared read lock, several
    // processes can hold it at the same time.
    void Hold(const char* className)
    {
        if (m_fd >= 0)
            return;
        m_fd = ::open(PathFor(className).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        struct flock lock = {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0)
            Release();
    }

    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Asks whether a write lock would conflict, so any read lock held through another open file
    // description counts. A missing file means no holder, while a file left on disk after its lock
    // was released still reads as free.
    static bool HeldElsewhere(const char* className)
    {
        int fd = ::open(PathFor(className).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        // OFD locks conflict between open file descriptions even within one process, so this
        // process's own lock would count too. FindWindowA asks only after none of its own windows
        // matched.
        bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
        ::close(fd);
        return held;
    }

private:
    int m_fd = -1;
};

struct WindowClass {
    std::string name;
    WNDPROC proc = nullptr;
    UINT style = 0;
    // Live windows of the class. UnregisterClassA refuses while it is above zero, and the lock is
    // dropped when it returns to zero.
    int windows = 0;
    ClassLock lock;
};

struct Registry {
    std::vector<std::unique_ptr<WindowClass>> classes;
    // Owns every WindowObject; a handle stays valid until DestroyWindow erases its entry.
    std::vector<std::unique_ptr<WindowObject>> windows;
    HWND active = nullptr;
    HWND focus = nullptr;
    bool appActive = false;
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

// Stands for a window of another process: only ever compared with null.
WindowObject g_foreignWindow;

// Class names match without regard to case, here and in UnregisterClassA and FindWindowA.
WindowClass* FindClass(const char* name)
{
    for (auto& c : Reg().classes)
        if (strcasecmp(c->name.c_str(), name) == 0)
            return c.get();
    return nullptr;
}

// Captions are bytes of the ANSI code page; SDL wants UTF-8. Bytes above 0x7F are taken as Latin-1.
std::string CaptionUtf8(const std::string& caption)
{
    std::string out;
    for (unsigned char c : caption) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Each byte is taken as a code point below 0x100 and written as two UTF-8 bytes: 0xE9
            // becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void ChangeFocus(HWND window)
{
    Registry& reg = Reg();
    HWND old = reg.focus;
    if (old == window)
        return;
    // Set before either message, so both handlers already see the new focus.
    reg.focus = window;
    if (old != nullptr)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The WM_KILLFOCUS handler may have moved the focus again; WM_SETFOCUS then goes to nobody.
    if (window != nullptr && reg.focus == window)
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void Activate(HWND window)
{
    Registry& reg = Reg();
    // Reactivating the active window while the app is inactive still sends WM_ACTIVATEAPP and
    // WM_ACTIVATE, but no WA_INACTIVE to itself.
    if (reg.active == window && reg.appActive)
        return;
    HWND old = reg.active;
    if (old != nullptr && old != window)
        SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    reg.active = window;
    if (!reg.appActive) {
        reg.appActive = true;
        SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    }
    // Focus is not set here; per the header, DefWindowProc gives it on WM_ACTIVATE.
    SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

void DeactivateApp()
{
    Registry& reg = Reg();
    HWND old = reg.active;
    if (old == nullptr)
        return;
    reg.active = nullptr;
    reg.appActive = false;
    // lParam 0 because no window of this process takes over. The focus is cleared only after both
    // messages.
    SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageA(old, WM_ACTIVATEAPP, FALSE, 0);
    ChangeFocus(nullptr);
}

} // namespace

namespace detail {

bool EnsureVideo()
{
    // Runs on every call, even when video is already up.
    InstallMessageBoxDialog();
    // SDL_WasInit keeps StartSdlVideo's counted start to the first call that needs it.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (!StartSdlVideo())
        return false;
    // SDL loads the GL driver with the first OpenGL window and unloads it with the last one; keeping it
    // loaded for the process spares a driver start-up each time a window is made again.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

WindowObject* LiveWindow(HWND window)
{
    if (window == nullptr)
        return nullptr;
    for (auto& w : Reg().windows)
        if (w.get() == window)
            return w.get();
    return nullptr;
}

WindowObject* WindowFromSdlId(uint32_t id)
{
    for (auto& w : Reg().windows)
        if (w->sdlId == id)
            return w.get();
    return nullptr;
}

HWND AnyWindow()
{
    // The oldest window still registered.
    return Reg().windows.empty() ? nullptr : Reg().windows.front().get();
}

void ActivateFromSystem(HWND window)
{
    if (LiveWindow(window) != nullptr)
        Activate(window);
}

void DeactivateFromSystem()
{
    DeactivateApp();
}

} // namespace detail

SDL_Window* SdlWindowOf(HWND window)
{
    WindowObject* w = detail::LiveWindow(window);
    return w != nullptr ? w->sdl : nullptr;
}

bool StartSdlVideo()
{
    // Without this SDL turns SIGINT and SIGTERM into a quit event that no window message carries, and the
    // program could then only be killed.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A second click counts as a double click only within the 4 x 4 pixels Windows allows; SDL's own
    // 32-pixel radius made a quick click on the next field of a form a double click there.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == '\0' ||
        windowClass->lpfnWndProc == nullptr || FindClass(windowClass->lpszClassName) != nullptr)
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->name = windowClass->lpszClassName;
    c->proc = windowClass->lpfnWndProc;
    c->style = windowClass->style;
    Reg().classes.push_back(std::move(c));
    // The first class registered gets 0xC001.
    return static_cast<ATOM>(0xC000 + Reg().classes.size());
}

BOOL UnregisterClassA(const char* className)
{
    if (className == nullptr)
        return FALSE;
    auto& classes = Reg().classes;
    auto it = std::find_if(classes.begin(), classes.end(),
                           [&](const auto& c) { return strcasecmp(c->name.c_str(), className) == 0; });
    // Refused while any window of the class exists, including one whose WM_DESTROY is still
    // running.
    if (it == classes.end() || (*it)->windows > 0)
        return FALSE;
    classes.erase(it);
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                     int width, int height)
{
    WindowClass* cls = className != nullptr ? FindClass(className) : nullptr;
    if (cls == nullptr || !detail::EnsureVideo())
        return nullptr;

    // Always created hidden; only ShowWindow, here or later, makes it visible.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // WS_CAPTION has two bits, and both are needed for a framed window. Without them the window is
    // borderless, and WS_EX_TOPMOST makes it fullscreen; with them, WS_EX_TOPMOST only keeps it on
    // top.
    if ((style & WS_CAPTION) != WS_CAPTION) {
        flags |= SDL_WINDOW_BORDERLESS;
        if ((exStyle & WS_EX_TOPMOST) != 0)
            flags |= SDL_WINDOW_FULLSCREEN;
    } else if ((exStyle & WS_EX_TOPMOST) != 0) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    auto w = std::make_unique<WindowObject>();
    w->caption = windowName != nullptr ? windowName : "";
    w->sdl = SDL_CreateWindow(CaptionUtf8(w->caption).c_str(), x, y, std::max(width, 1), std::max(height, 1), flags);
    // On failure nothing has been registered and the class count is unchanged.
    if (w->sdl == nullptr)
        return nullptr;
    w->sdlId = SDL_GetWindowID(w->sdl);
    w->className = cls->name;
    w->proc = cls->proc;
    w->classStyle = cls->style;
    w->style = style;
    w->exStyle = exStyle;
    HWND handle = w.get();
    // Registered before WM_CREATE, so calls inside the handler find the window.
    Reg().windows.push_back(std::move(w));
    ++cls->windows;
    cls->lock.Hold(cls->name.c_str());

    // A WM_CREATE answer of -1 destroys the window again, sending WM_DESTROY, and returns null.
    if (SendMessageA(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0)
        ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL DestroyWindow(HWND window)
{
    WindowObject* w = detail::LiveWindow(window);
    // The flag stops a DestroyWindow from inside WM_DESTROY. LiveWindow still finds the window
    // during WM_DESTROY, so messages sent there reach it, but IsWindow already says FALSE.
    if (w == nullptr || w->destroying)
        return FALSE;
    w->destroying = true;
    Registry& reg = Reg();
    if (reg.active == window)
        DeactivateApp();
    if (reg.focus == window)
        ChangeFocus(nullptr);
    SendMessageA(window, WM_DESTROY, 0, 0);
    // Purged after WM_DESTROY, so messages posted by its handler are dropped as well.
    detail::PurgeMessages(window);
    detail::ForgetWindowInput(window);

    if (WindowClass* cls = FindClass(w->className.c_str())) {
        if (--cls->windows == 0)
            cls->lock.Release();
    }
    SDL_DestroyWindow(w->sdl);
    auto& windows = reg.windows;
    // Erased last; this frees the WindowObject, and the handle means nothing afterwards.
    windows.erase(std::find_if(windows.begin(), windows.end(), [&](const auto& p) { return p.get() == w; }));
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    WindowObject* w = detail::LiveWindow(window);
    return w != nullptr && !w->destroying ? TRUE : FALSE;
}

HWND FindWindowA(const char* className, const char* windowName)
{
    // The start-up check of a running client comes before any window, and may end in a message box.
    detail::InstallMessageBoxDialog();
    for (auto& w : Reg().windows) {
        // Windows in the middle of DestroyWindow are skipped. The caption must match exactly; the
        // class matches without regard to case.
        if (w->destroying)
            continue;
        if (className != nullptr && strcasecmp(w->className.c_str(), className) != 0)
            continue;
        if (windowName != nullptr && w->caption != windowName)
            continue;
        return w.get();
    }
    // Only a class search without a caption can find another process's window, because its
    // captions are not known here.
    if (className != nullptr && windowName == nullptr && ClassLock::HeldElsewhere(className))
        return &g_foreignWindow;
    return nullptr;
}

BOOL SetWindowTextA(HWND window, const char* text)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr)
        return FALSE;
    w->caption = text != nullptr ? text : "";
    SDL_SetWindowTitle(w->sdl, CaptionUtf8(w->caption).c_str());
    return TRUE;
}

int GetWindowTextA(HWND window, char* text, int maxCount)
{
    WindowObject* w = detail::LiveWindow(window);
    if (text == nullptr || maxCount <= 0)
        return 0;
    text[0] = '\0';
    if (w == nullptr)
        return 0;
    // The text is cut to fit with its terminator: "Hello" with maxCount 4 gives "Hel" and returns
    // 3.
    size_t n = std::min(w->caption.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(text, w->caption.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

BOOL ShowWindow(HWND window, int command)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr)
        return FALSE;
    // The return value is the visibility before the call, as the system's ShowWindow returns it.
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    if (command == SW_HIDE) {
        SDL_HideWindow(w->sdl);
        w->visible = false;
        // Hiding the active window deactivates the app and clears the focus.
        if (Reg().active == window)
            DeactivateApp();
        return wasVisible;
    }
    SDL_ShowWindow(w->sdl);
    w->visible = true;
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
        SDL_MinimizeWindow(w->sdl);
    else if (command == SW_SHOWMAXIMIZED)
        SDL_MaximizeWindow(w->sdl);
    else if (command == SW_RESTORE)
        SDL_RestoreWindow(w->sdl);
    // Every command activates the window except SW_SHOWNOACTIVATE and the two minimizing commands.
    if (command != SW_SHOWNOACTIVATE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED)
        Activate(window);
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    WindowObject* w = detail::LiveWindow(window);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr)
        return FALSE;
    // Raised first, then activated, which sends the activation messages at once.
    SDL_RaiseWindow(w->sdl);
    Activate(window);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return Reg().appActive ? Reg().active : nullptr;
}

HWND GetActiveWindow()
{
    return Reg().active;
}

HWND SetFocus(HWND window)
{
    HWND old = Reg().focus;
    // An unknown window leaves the focus as it is and returns null; null clears the focus.
    // Otherwise the previous focus is returned, even when it is unchanged.
    if (window != nullptr && detail::LiveWindow(window) == nullptr)
        return nullptr;
    ChangeFocus(window);
    return old;
}

HWND GetFocus()
{
    return Reg().focus;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    int width = 0, height = 0;
    // SDL's window size is its client area, so the rectangle always starts at 0, 0.
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr || rect == nullptr)
        return FALSE;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    // No frame is added: the window rectangle has the client size, placed at SDL's window
    // position.
    SDL_GetWindowSize(w->sdl, &width, &height);
    *rect = RECT{x, y, x + width, y + height};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr || point == nullptr)
        return FALSE;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    point->x -= x;
    point->y -= y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr || point == nullptr)
        return FALSE;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL)
{
    // Leaves the rectangle unchanged, because window and client rectangles have the same size
    // here.
    return rect != nullptr ? TRUE : FALSE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    WindowObject* w = detail::LiveWindow(window);
    if (w == nullptr)
        return FALSE;
    SDL_SetWindowPosition(w->sdl, x, y);
    // The repaint flag is ignored. Any WM_SIZE comes from SDL's size event when it is translated
    // later, not from this call.
    SDL_SetWindowSize(w->sdl, std::max(width, 1), std::max(height, 1));
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    // Nothing is painted; the result only tells whether the window is live and not being
    // destroyed.
    return IsWindow(window);
}

BOOL ValidateRect(HWND window, const RECT*)
{
    return IsWindow(window);
}

int GetSystemMetrics(int index)
{
    // May start SDL video. Only the two screen sizes are known, taken from the desktop mode of
    // display 0; other indices and failures give 0.
    if ((index != SM_CXSCREEN && index != SM_CYSCREEN) || !detail::EnsureVideo())
        return 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

} // namespace plat
