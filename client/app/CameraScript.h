#pragma once
#include <cstdint>

// The server's scripted camera move: a full turn about the own character, or a zoom out to the far limit, in
// to the near one and back. The avatar update plays one frame of it each frame while it is active; player
// input leaves the camera alone meanwhile.
class MVL_CameraScript {
public:
    static constexpr uint32_t kTurn = 1, kZoom = 2;
    static constexpr float kFullTurn = 6.2831855f;
    static constexpr float kNearest = 1.0f;
    static constexpr float kFarthest = 400.0f;
    // Ten minutes at 60 frames a second: a script that would run longer is never started.
    static constexpr uint32_t kMaxFrames = 36000;

    // What one frame does to the camera.
    struct Frame {
        float turn = 0.0f;                   // radians to turn about the character this frame; 0 none
        float distance = 0.0f;               // the follow distance to take (zoom only)
        bool zoom = false;
    };

    // A turn of the given degrees a frame. False, with nothing started and a running script left as it was,
    // when the turn could never complete within kMaxFrames.
    bool StartTurn(float degrees);
    // A zoom of the given units a frame from the follow distance now; false as StartTurn.
    bool StartZoom(float step, float followDistance);
    void Stop();
    // One frame; the frame that completes the script ends it.
    Frame Play();

    bool Active() const { return m_active != 0; }
    uint32_t Mode() const { return m_mode; }
    float Step() const { return m_step; }
    float Progress() const { return m_progress; }     // the turned angle, or the distance the zoom ends at
    float Distance() const { return m_distance; }
    bool Reversed() const { return m_reversed != 0; }

private:
    // Plays a copy to its end: false when it would run past kMaxFrames.
    bool Ends() const;

    uint32_t m_active = 0;
    uint32_t m_mode = 0;
    float m_step = 0.0f;
    float m_progress = 0.0f;
    float m_distance = 0.0f;
    uint32_t m_reversed = 0;
};
