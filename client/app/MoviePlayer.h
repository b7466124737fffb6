#pragma once
#include "client/app/MovieGraph.h"
#include "client/app/ScreenImage.h"
#include "renderer/TextureManager.h"

#include <cstdint>
#include <functional>
#include <memory>

class CZPH_Renderer;

// Plays one video or sound file over the owner window. Asynchronously the owner gets WM_GRAPHNOTIFY for
// each event of the graph and calls HandleGraphEvent, and its frame calls Draw; with the wait flag Play
// returns only when the file ends or the player presses Esc, drawing the frames as they come due. Frames
// are a full-screen texture queued through the owner's renderer.
class CMVL_MoviePlayer {
public:
    static constexpr plat::UINT WM_GRAPHNOTIFY = 0x411;   // WM_USER + 17
    static constexpr int32_t kStopping = 0;
    static constexpr int32_t kPlaying = 2;
    static constexpr int32_t kClosed = 4;
    static constexpr size_t kMaxFileName = 259;
    static constexpr uint32_t kWaitStepMs = 100;           // the waiting loop looks at events and keys this often
    static constexpr uint32_t kFrameCheckMs = 10;          // and at frames this often

    CMVL_MoviePlayer() = default;
    ~CMVL_MoviePlayer() { Stop(); }
    CMVL_MoviePlayer(const CMVL_MoviePlayer&) = delete;
    CMVL_MoviePlayer& operator=(const CMVL_MoviePlayer&) = delete;

    // The window that gets the events and shows the frames, the renderer that draws them into it and the
    // stage shader they are drawn with (one showing texture stage 0).
    void SetOwner(plat::HWND window, CZPH_Renderer* renderer, uint16_t stageShader);
    // How the waiting loop waits (plat::Sleep unless a test drives the clock).
    void SetSleep(std::function<void(plat::DWORD)> sleep) { m_sleep = std::move(sleep); }

    // 0, or the failing step's result: E_FAIL without an owner, E_INVALIDARG for a name over 259
    // characters, the graph's result when the file cannot be played. A failed Play keeps what it built
    // until Stop.
    plat::HRESULT Play(const char* file, int32_t wait, int32_t fullScreen);
    // For the owner's WM_GRAPHNOTIFY: takes every waiting event; 1 when the file has ended, else 0.
    int32_t HandleGraphEvent();
    // Between the owner window and the whole screen; nothing for sound alone or without a graph.
    plat::HRESULT ToggleFullScreen();
    // Sound alone unless the graph has a picture to show.
    void CheckVisibility();
    void Stop();
    void Close() { Stop(); }
    void ReleaseInterfaces();
    // Queues the current frame while a picture plays asynchronously.
    void Draw();

    int32_t State() const { return m_state; }
    bool IsAudioOnly() const { return m_audioOnly != 0; }
    bool IsFullScreen() const { return m_fullScreen != 0; }
    bool HasGraph() const { return m_graph != nullptr; }

private:
    plat::HRESULT Fail(plat::HRESULT hr, const char* call);
    plat::HRESULT WaitForEnd();
    // Sleeps one step of the waiting loop, drawing each frame as it comes due.
    void WaitStep();
    // Takes the due frame into the texture; true when there is a new one.
    bool UpdateFrame();
    void PresentFrame();
    void BuildQuad();
    void ReleaseFrameTexture();

    std::unique_ptr<CMVL_MovieGraph> m_graph;
    int32_t m_audioOnly = 1;
    int32_t m_fullScreen = 0;
    plat::HWND m_hWnd = nullptr;
    int32_t m_state = kClosed;
    int32_t m_waiting = 0;
    CZPH_Renderer* m_renderer = nullptr;
    uint16_t m_stageShader = 0;
    std::function<void(plat::DWORD)> m_sleep;
    plat::RECT m_videoRect{};                 // the owner's client area when playback began
    plat::RECT m_windowedRect{};              // the owner's place before full screen
    CZPH_Texture m_frameTexture;              // the player's own record, not in the texture manager
    CMVL_MovieGraph::Frame m_frame;
    CMVL_ScreenImage::Vertex m_vertices[4] = {};
    uint16_t m_indices[6] = {};
    DrawDesc m_desc;
};
