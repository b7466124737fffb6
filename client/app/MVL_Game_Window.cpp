/*
 * Creates the main window and runs the message loop that alternates between Windows messages and
 * client frames. Windows messages are always drained first, and a frame runs only when the queue
 * is empty. The window procedure reaches the game through g_application. It handles close,
 * activation, mouse capture, double clicks, the wheel, power and socket messages itself.
 * Everything it does not return for goes first to the GUI, then to the engine's input listener,
 * then to Windows' default handling.
 */
#include "client/app/MVL_Game.h"

#include "client/app/ProgramEntry.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"

#include <cstdio>

using namespace plat;

// MainWndProc forwards messages to the game only while this is non-null.
CMVL_Game* g_application = nullptr;

namespace {

// Posted as the event's a value and counted down once per RunFrame before the sound volumes are
// refreshed.
constexpr uint32_t kSoundRefreshDelay = 20;          // frames
constexpr int32_t kCloseExitMode = 3;
constexpr LRESULT kResumeAccepted = 1;

} // namespace

LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window left over after a failed start-up may still get messages once the application is gone.
    if (!g_application) return DefWindowProcA(window, message, wParam, lParam);
    return CMVL_Game::WndProc(g_application, window, message, wParam, lParam);
}

HWND CMVL_Game::CreateMainWindow(WNDPROC procedure) {
    WNDCLASSA windowClass;
    windowClass.style = CS_CLASSDC | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassA(&windowClass);

    const CZPH_EngineConfig::Values& settings = m_engineObject.Config().Read();
    const bool windowed = settings.window != 0;
    // A windowed game gets a caption. A full-screen game is a borderless popup kept above other
    // windows.
    const DWORD style = windowed ? WS_POPUP | WS_CAPTION : WS_POPUP;
    const DWORD exStyle = windowed ? 0 : WS_EX_TOPMOST;
    RECT rect{0, 0, settings.width, settings.height};
    // The config gives the client area. AdjustWindowRect grows the rectangle to the outer size, so
    // a 1024 by 768 windowed client ends up taller by the caption height.
    AdjustWindowRect(&rect, style, FALSE);
    char caption[256];
    std::snprintf(caption, sizeof caption, "%s", kProductTitle);
    m_mainWindow = CreateWindowExA(exStyle, kMainWindowClass, caption, style, kMainWindowX, kMainWindowY,
                                   rect.right - rect.left, rect.bottom - rect.top);
    ShowWindow(m_mainWindow, SW_SHOWDEFAULT);
    UpdateWindow(m_mainWindow);
    SetForegroundWindow(m_mainWindow);
    return m_mainWindow;
}

WPARAM CMVL_Game::MainLoop() {
    MSG message;
    // Fills message without removing anything, so the first loop test reads a value that has been
    // set.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        // No message waits: one frame. The engine frame calls the update itself after drawing.
        if (m_inWorld) {
            m_engineObject.Update();
        } else {
            Update(1);
            m_menuScene.Update();
        }
        if (m_frameObserver) m_frameObserver->OnFrame();
    }
    return message.wParam;
}

uint32_t CMVL_Game::DoubleClickModifiers(WPARAM keys) {
    // Always includes the double-click modifier. Shift comes from the message's key state and Alt
    // is read live.
    uint32_t modifiers = kDoubleClickModifier;
    if (keys & MK_SHIFT) modifiers |= kShiftModifier;
    // The high bit of GetAsyncKeyState is set while the key is down at the moment of the call.
    if (static_cast<uint16_t>(GetAsyncKeyState(VK_MENU)) & 0x8000u) modifiers |= kAltModifier;
    return modifiers;
}

LRESULT CMVL_Game::WndProc(CMVL_Game* game, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        // Logs out before posting the quit, so that MainLoop ends only after the logout.
        game->Logout(0);
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        // A minimize is ignored so that a zero client size never reaches FollowWindowSize.
        if (wParam != SIZE_MINIMIZED) game->FollowWindowSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_EXITSIZEMOVE:
        return 0;
    case WM_PAINT:
        // Marks the window as painted, so Windows stops sending WM_PAINT. Drawing happens in the
        // frame loop.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ACTIVATE:
        // Both kinds of activation post the refresh event, but only while the game is running.
        if ((LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) && game->m_running)
            game->m_events.Post(kEventActivation, kSoundRefreshDelay, 0, 0);
        break;
    case WM_CLOSE:
        // In a world the character sits down and leaves after the countdown; the window stays.
        if (game->m_inWorld && game->m_worldReady) {
            if (game->m_exitPort) game->m_exitPort->RequestExit(0, kCloseExitMode);
            return 0;
        }
        // Outside a ready world, closing goes on to the default handling, which destroys the
        // window and leads to WM_DESTROY.
        break;
    case WM_SYSCOMMAND:
        // F10 is a system key: its release comes as the menu command, never as a key-up.
        if (wParam == SC_KEYMENU && GetAsyncKeyState(VK_F10) != 0)
            game->OnKeyUp(&game->m_engineObject.InputListener(), VK_F10);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Capture makes the matching button-up arrive here even if it is released outside the
        // window.
        SetCapture(game->m_mainWindow);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ReleaseCapture();
        break;
    case WM_LBUTTONDBLCLK:
        if (wParam & MK_LBUTTON) {
            const uint32_t modifiers = DoubleClickModifiers(wParam);
            game->m_input.doubleClick = 1;
            game->OnClick(LOWORD(lParam), HIWORD(lParam), kLeftButton, modifiers);
        }
        break;
    case WM_MOUSEWHEEL:
        // Passes the key state from the low word of wParam, then the signed wheel delta and the
        // signed screen position, so negative values survive.
        game->OnMouseWheel(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)), static_cast<int16_t>(LOWORD(lParam)),
                           static_cast<int16_t>(HIWORD(lParam)));
        break;
    case WM_POWERBROADCAST:
        // A suspend query is refused. The resume notice is answered with 1 and does not reach the
        // default handling.
        if (wParam == PBT_APMQUERYSUSPEND) return BROADCAST_QUERY_DENY;
        if (wParam == PBT_APMRESUMESUSPEND) return kResumeAccepted;
        break;
    case kSocketMessage:
        // Socket notifications reach the comms layer only while the game is running.
        if (game->m_running) game->m_comms.OnSocketEvent(static_cast<SOCKET>(wParam), lParam);
        break;
    default:
        break;
    }
    // Every case that breaks rather than returns goes on to the shared chain.
    return game->DefaultWindowProc(window, message, wParam, lParam);
}

LRESULT CMVL_Game::DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The GUI first: web panels, input language and composition, mouse focus.
    if (m_uiEvent.OnWindowMessage(window, message, wParam, lParam) != 0) return 0;
    if (m_running) m_engineObject.InputListener().DispatchMessage(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}
