#pragma once
#include <cstdint>

// What the main window asks of the in-world side: the exit that closing the window starts in a world.
class CMVL_ExitPort {
public:
    virtual ~CMVL_ExitPort() = default;
    // The character sits and the exit countdown starts (code 255: log out and quit at once).
    virtual void RequestExit(int32_t code, int32_t mode) = 0;
};

// Told after each frame of the main loop, once the frame is drawn.
class CMVL_FrameObserver {
public:
    virtual ~CMVL_FrameObserver() = default;
    virtual void OnFrame() = 0;
};
