#pragma once
#include "gui/GUIWebPanel.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WinMessages.h"
#include "platform/window/Window.h"
#include "renderer/Renderer.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The main window of the web tests: WM_COMMAND notifications are recorded, then every message goes to the
// hook as the client's window procedure hands it to the GUI; what the hook does not take is recorded too.
struct WebHost {
    std::function<int32_t(plat::UINT, plat::WPARAM, plat::LPARAM)> hook;
    std::vector<std::pair<uint16_t, uint16_t>> commands;   // control id, notification
    std::vector<plat::UINT> passed;

    static WebHost*& Current() {
        static WebHost* host = nullptr;
        return host;
    }
    static plat::LRESULT Proc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
        WebHost* host = Current();
        if (host && message == plat::WM_COMMAND)
            host->commands.emplace_back(plat::LOWORD(wParam), plat::HIWORD(wParam));
        if (host && host->hook && host->hook(message, wParam, lParam)) return 0;
        if (host) host->passed.push_back(message);
        return plat::DefWindowProcA(window, message, wParam, lParam);
    }
    size_t Passed(plat::UINT message) const {
        size_t n = 0;
        for (plat::UINT m : passed) n += m == message;
        return n;
    }
    size_t Count(uint16_t id, uint16_t code) const {
        size_t n = 0;
        for (const auto& c : commands) n += c.first == id && c.second == code;
        return n;
    }
};

class WebWindow {
public:
    explicit WebWindow(WebHost& host) {
        WebHost::Current() = &host;
        plat::WNDCLASSA wc;
        wc.lpfnWndProc = &WebHost::Proc;
        wc.lpszClassName = "WebPanelHost";
        plat::RegisterClassA(&wc);
        m_window = plat::CreateWindowExA(0, "WebPanelHost", "web", plat::WS_POPUP, 0, 0, 800, 600);
    }
    ~WebWindow() {
        plat::DestroyWindow(m_window);
        plat::UnregisterClassA("WebPanelHost");
        WebHost::Current() = nullptr;
    }
    plat::HWND Handle() const { return m_window; }
    void Post(plat::UINT message, int32_t x, int32_t y, plat::WPARAM wParam = 0) const {
        plat::PostMessageA(m_window, message, wParam,
                           plat::MAKELPARAM(static_cast<plat::WORD>(x), static_cast<plat::WORD>(y)));
    }
    void Click(int32_t x, int32_t y, bool right = false) const {
        Post(right ? plat::WM_RBUTTONDOWN : plat::WM_LBUTTONDOWN, x, y, right ? 2 : 1);
        Post(right ? plat::WM_RBUTTONUP : plat::WM_LBUTTONUP, x, y);
    }
    void Type(const std::u16string& text) const {
        for (char16_t c : text) plat::PostMessageA(m_window, plat::WM_CHAR, c, 1);
    }
    void Key(int vk) const {
        plat::PostMessageA(m_window, plat::WM_KEYDOWN, static_cast<plat::WPARAM>(vk), 1);
        plat::PostMessageA(m_window, plat::WM_KEYUP, static_cast<plat::WPARAM>(vk), 1);
    }

private:
    plat::HWND m_window = nullptr;
};

// Runs the web engine's loop and the window's messages until done () holds, at most `steps` waits for an
// event of the engine (a short timer wakes each wait, so a silent engine still ends the loop), then the
// frame, drawn through `frame`. The web process is a process of its own: on a loaded machine its first page
// can take a minute, so the bound is generous; a page that works ends the wait early.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& frame, int steps = 15000) {
    const guint wake = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool reached = false;
    for (int i = 0; i < steps && !reached; ++i) {
        g_main_context_iteration(nullptr, TRUE);
        plat::MSG msg;
        for (int m = 0; m < 1000 && plat::PeekMessageA(&msg, nullptr, 0, 0, plat::PM_REMOVE); ++m) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessageA(&msg);
        }
        if (frame) frame();
        reached = done();
    }
    g_source_remove(wake);
    return reached;
}

// The texel of a panel's texture as 0xRRGGBB.
inline uint32_t Texel(const CGUIWebPanel& panel, int32_t x, int32_t y) {
    plat::IDirect3DTexture9* texture = panel.GetTexture()->Texture2D();
    plat::D3DLOCKED_RECT lr;
    if (texture->LockRect(0, &lr, nullptr, plat::D3DLOCK_READONLY) != plat::D3D_OK) return 0xDEAD;
    const uint32_t texel =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch)[x] & 0xFFFFFFu;
    texture->UnlockRect(0);
    return texel;
}
