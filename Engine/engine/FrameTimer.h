#pragma once
#include <cstdint>

// The engine's frame timer: engine time and frame step in seconds from timeGetTime milliseconds. The engine
// clock runs at the speed factor; one step never exceeds the maximum step, so a long stall (a scene load, a
// dragged window) does not become one huge simulation step.
class CZPH_Timer {
public:
    explicit CZPH_Timer(float maxStep = 1.0f) : m_maxStep(maxStep) {}

    // Engine time and step 0 from now on.
    void Start();
    // Once per frame. A real clock that went back (timeGetTime wrapped) gives one step of 0.
    void Update();

    void SetSpeedFactor(float factor) { m_speedFactor = factor; }

    float Time() const { return m_time; }                      // the "now" of every engine part, seconds
    float Step() const { return m_step; }                      // real seconds of the last update
    float RealMinusEngine() const { return m_realMinusEngine; }
    uint32_t LastStepMs() const { return m_lastStepMs; }
    uint32_t FrameCount() const { return m_frameCount; }

private:
    float m_realMinusEngine = 0.0f;
    float m_time = 0.0f;
    float m_step = 0.0f;
    float m_maxStep;
    float m_speedFactor = 1.0f;
    uint32_t m_clock = 0;                                      // engine clock, milliseconds
    uint32_t m_previousClock = 0;
    uint32_t m_offset = 0;                                     // real clock minus engine clock
    uint32_t m_lastReal = 0;                                   // the real clock at the last update
    uint32_t m_lastStepMs = 0;
    uint32_t m_frameCount = 0;
};
