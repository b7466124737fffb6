#pragma once
#include "platform/core/Result.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// The movie player's filter graph over FFmpeg: the file's first video stream decoded into 32-bit frames
// (blue, green, red, alpha; rows from the top) and its first audio stream into 16-bit PCM played through
// a looping sound buffer. Run cues the first frames and the first seconds of sound, starts the clock
// (timeGetTime) and hands the rest to a worker thread, which decodes ahead of the clock, drops frames whose
// successor is already due, and queues the graph's events, posting the notify message for each.
class CMVL_MovieGraph {
public:
    static constexpr int32_t EC_COMPLETE = 1;     // every stream has played to its end: the graph's one event
    static constexpr uint32_t kFrameQueue = 8;    // decoded frames kept ahead of the clock
    static constexpr uint32_t kSoundRingMs = 2000;

    struct Frame {
        uint32_t time = 0;                        // milliseconds after the start
        std::vector<uint8_t> pixels;
    };

    CMVL_MovieGraph();
    ~CMVL_MovieGraph();                           // stops the worker
    CMVL_MovieGraph(const CMVL_MovieGraph&) = delete;
    CMVL_MovieGraph& operator=(const CMVL_MovieGraph&) = delete;

    // Opens the file and a decoder for its first video and first audio stream; E_FAIL when it cannot be
    // read or has neither.
    plat::HRESULT RenderFile(const char* path);
    bool HasVideo() const;
    bool HasAudio() const;
    uint32_t VideoWidth() const;
    uint32_t VideoHeight() const;

    // Each event queued from now on also posts message (wParam 0, lParam 0) to the window; null stops that.
    void SetNotifyWindow(plat::HWND window, plat::UINT message);
    plat::HRESULT Run();
    void Stop();
    // The oldest waiting event, taken out; false when none waits.
    bool GetEvent(int32_t& code);
    // The newest frame whose time has come, when it is not the one taken last; older ones are dropped.
    bool TakeDueFrame(Frame& out);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
