/*
 * Plays one file through a CMVL_MovieGraph and shows its frames with the owner's renderer. Play
 * builds the graph and decides between sound alone and picture. It then either leaves events to
 * the owner window or, with the wait flag, loops in WaitForEnd, pumping messages and presenting
 * frames itself. UpdateFrame copies each due frame into one texture, and BuildQuad describes the
 * quad that Draw or PresentFrame queues. Stop leaves full screen, then releases the graph and the
 * texture.
 */
#include "client/app/MoviePlayer.h"

#include "Engine/core/DebugPrint.h"
#include "platform/core/Clock.h"
#include "platform/core/Threads.h"
#include "platform/window/Input.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cstring>

using namespace plat;

void CMVL_MoviePlayer::SetOwner(HWND window, CZPH_Renderer* renderer, uint16_t stageShader) {
    m_hWnd = window;
    m_renderer = renderer;
    m_stageShader = stageShader;
}

HRESULT CMVL_MoviePlayer::Fail(HRESULT hr, const char* call) {
    DebugPrint("FAILED(hr=0x%x) in %s\n", static_cast<unsigned>(hr), call);
    return hr;
}

HRESULT CMVL_MoviePlayer::Play(const char* file, int32_t wait, int32_t fullScreen) {
    if (!m_hWnd) return E_FAIL;
    // A longer name would be cut and so name another file.
    const char* name = file ? file : "";
    if (std::strlen(name) > kMaxFileName) {
        DebugPrint("CMVL_MoviePlayer::Play() - file name of %zu characters refused\n", std::strlen(name));
        return E_INVALIDARG;
    }
    // Replacing the pointer destroys any graph left by an earlier Play.
    m_graph = std::make_unique<CMVL_MovieGraph>();
    if (HRESULT hr = m_graph->RenderFile(name); FAILED(hr)) return Fail(hr, "m_pGB->RenderFile(wFile, NULL)");
    // Decided before the foreground and full-screen steps, because ToggleFullScreen and Draw do
    // nothing for sound alone.
    CheckVisibility();
    m_waiting = wait;
    // Only the asynchronous case wants notifications; with the wait flag WaitForEnd polls the
    // graph itself.
    if (!wait) m_graph->SetNotifyWindow(m_hWnd, WM_GRAPHNOTIFY);
    if (!m_audioOnly) SetForegroundWindow(m_hWnd);
    m_state = kPlaying;
    // Read before any full-screen switch, so the windowed quad keeps the client area from the
    // start of playback.
    GetClientRect(m_hWnd, &m_videoRect);
    if (fullScreen) ToggleFullScreen();
    if (HRESULT hr = m_graph->Run(); FAILED(hr)) return Fail(hr, "m_pMC->Run()");
    return wait ? WaitForEnd() : S_OK;
}

HRESULT CMVL_MoviePlayer::WaitForEnd() {
    for (;;) {
        int32_t code = 0;
        if (m_graph->GetEvent(code) && code == CMVL_MovieGraph::EC_COMPLETE) return S_OK;
        WaitStep();
        // The low bit of GetAsyncKeyState marks a press since the previous call.
        if (m_fullScreen && (GetAsyncKeyState(VK_ESCAPE) & 1)) {
            DebugPrint("-------DS  ESCAPE KEY Pressed");
            return S_OK;   // the graph runs on for the caller to stop
        }
        MSG msg;
        // One message per pass keeps the owner window responsive while Play blocks; Escape here
        // stops playback fully.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE)) {
                DebugPrint("-------DS  ESCAPE KEY Pressed");
                Stop();
                return S_OK;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void CMVL_MoviePlayer::WaitStep() {
    const uint32_t end = timeGetTime() + kWaitStepMs;
    for (;;) {
        if (UpdateFrame()) PresentFrame();
        // The difference is taken as signed, so a wrap of timeGetTime still counts down: with end
        // at 50 and the clock at 4294967290, left is 56.
        const int32_t left = static_cast<int32_t>(end - timeGetTime());
        if (left <= 0) return;
        // Short sleeps keep a due frame from waiting long: with 37 ms left it sleeps 10, with 4
        // left it sleeps 4.
        const DWORD step = std::min<DWORD>(static_cast<DWORD>(left), kFrameCheckMs);
        if (m_sleep) m_sleep(step);
        else Sleep(step);
    }
}

int32_t CMVL_MoviePlayer::HandleGraphEvent() {
    if (!m_graph) return 0;
    int32_t result = 0, code = 0;
    // Drains the queue, so one WM_GRAPHNOTIFY can answer for several events; 1 when any of them
    // was EC_COMPLETE.
    while (m_graph->GetEvent(code))
        if (code == CMVL_MovieGraph::EC_COMPLETE) result = 1;
    return result;
}

HRESULT CMVL_MoviePlayer::ToggleFullScreen() {
    if (m_audioOnly || !m_graph) return S_OK;
    if (!m_fullScreen) {
        GetWindowRect(m_hWnd, &m_windowedRect);
        MoveWindow(m_hWnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        m_fullScreen = 1;
    } else {
        MoveWindow(m_hWnd, m_windowedRect.left, m_windowedRect.top, m_windowedRect.right - m_windowedRect.left,
                   m_windowedRect.bottom - m_windowedRect.top, TRUE);
        SetForegroundWindow(m_hWnd);
        m_fullScreen = 0;
    }
    return S_OK;
}

void CMVL_MoviePlayer::CheckVisibility() {
    m_audioOnly = m_graph && m_graph->HasVideo() ? 0 : 1;
}

void CMVL_MoviePlayer::Stop() {
    if (m_graph) m_graph->Stop();
    m_state = kStopping;
    if (m_fullScreen) ToggleFullScreen();   // the owner window gets its place back
    // Reset only after ToggleFullScreen has run, since it does nothing once sound alone is set or
    // the graph is gone.
    m_audioOnly = 1;
    m_fullScreen = 0;
    ReleaseInterfaces();
    m_state = kClosed;
}

void CMVL_MoviePlayer::ReleaseInterfaces() {
    // The notify target is cleared while the graph still exists, before the texture and the graph
    // are released.
    if (m_graph) m_graph->SetNotifyWindow(nullptr, 0);
    ReleaseFrameTexture();
    m_graph.reset();
}

void CMVL_MoviePlayer::Draw() {
    // With the wait flag the waiting loop presents frames itself, so Draw stays idle.
    if (m_state != kPlaying || m_waiting || m_audioOnly || !m_renderer || !m_graph) return;
    UpdateFrame();
    if (!m_frameTexture.texture) return;
    BuildQuad();
    m_renderer->QueueScreenItem(&m_desc);
}

bool CMVL_MoviePlayer::UpdateFrame() {
    if (m_audioOnly || !m_renderer || !m_renderer->Device() || !m_graph->TakeDueFrame(m_frame)) return false;
    const UINT width = m_graph->VideoWidth(), height = m_graph->VideoHeight();
    // Made once, at the first frame's size, and kept until ReleaseFrameTexture.
    if (!m_frameTexture.texture) {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(m_renderer->Device()->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)))
            return false;
        m_frameTexture.texture = texture;
        m_frameTexture.width = static_cast<uint16_t>(width);
        m_frameTexture.height = static_cast<uint16_t>(height);
        m_frameTexture.mipLevels = 1;
        m_frameTexture.format = D3DFMT_A8R8G8B8;
        m_frameTexture.flags = kTexture2D | kTextureManaged;
    }
    IDirect3DTexture9* texture = m_frameTexture.Texture2D();
    D3DLOCKED_RECT locked;
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
    // Four bytes per pixel, for example 2560 per row at width 640; rows are copied one by one
    // because the locked pitch can be wider.
    const size_t row = size_t{width} * 4;
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch), m_frame.pixels.data() + y * row, row);
    texture->UnlockRect(0);
    return true;
}

void CMVL_MoviePlayer::PresentFrame() {
    if (!m_frameTexture.texture) return;
    // A complete frame, cleared to opaque black and presented here, because the waiting loop draws
    // without Draw.
    m_renderer->BeginFrame(0xFF000000, D3DCLEAR_TARGET);
    BuildQuad();
    m_renderer->QueueScreenItem(&m_desc);
    m_renderer->EndFrame(0.0f);
    m_renderer->Present(nullptr, nullptr, nullptr);
}

// The whole back buffer in full screen, else the owner's client area as playback began.
void CMVL_MoviePlayer::BuildQuad() {
    RECT r = m_videoRect;
    if (m_fullScreen) {
        r.left = r.top = 0;
        r.right = static_cast<LONG>(m_renderer->BackBufferDesc().Width);
        r.bottom = static_cast<LONG>(m_renderer->BackBufferDesc().Height);
    }
    const float left = static_cast<float>(r.left), top = static_cast<float>(r.top);
    const float right = static_cast<float>(r.right), bottom = static_cast<float>(r.bottom);
    // Corners run top-left, bottom-left, bottom-right, top-right, with texture coordinates 0 to 1,
    // so the whole frame covers the rectangle.
    m_vertices[0] = {left, top, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    m_vertices[1] = {left, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
    m_vertices[2] = {right, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f};
    m_vertices[3] = {right, top, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f};
    // DescribeQuad starts the description anew, so the stage shader and texture are set after it
    // each time.
    CMVL_ScreenImage::DescribeQuad(m_desc, m_vertices, m_indices);
    m_desc.stageShader = m_stageShader;
    m_desc.textures.textures[0] = &m_frameTexture;
    m_desc.textures.count = 1;
}

void CMVL_MoviePlayer::ReleaseFrameTexture() {
    // The player made this texture itself, so it releases it here; the next UpdateFrame creates a
    // new one.
    if (m_frameTexture.texture) m_frameTexture.texture->Release();
    m_frameTexture = CZPH_Texture{};
}
