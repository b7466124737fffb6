/*
 * Derives engine time and step from the platform millisecond clock. Start fixes an offset so that
 * the engine clock reads 0. Each Update advances the engine clock by the real elapsed milliseconds
 * scaled by the speed factor, and clamps the step to the maximum.
 */
#include "Engine/engine/FrameTimer.h"

#include "platform/core/Clock.h"

#include <cmath>

void CZPH_Timer::Start() {
    m_offset = plat::timeGetTime();
    m_lastReal = m_offset;
    m_time = 0.0f;
    m_step = 0.0f;
    m_realMinusEngine = static_cast<float>(m_offset) / 1000.0f;
    m_clock = 0;
    m_previousClock = 0;
    m_lastStepMs = 0;
    m_frameCount = 0;
}

void CZPH_Timer::Update() {
    const uint32_t now = plat::timeGetTime();
    // Only a real clock that went back means it wrapped; the engine clock may well be ahead of the real one.
    if (now < m_lastReal) m_offset = now - m_clock;
    m_lastReal = now;

    // The offset is the real clock minus the engine clock at the last update, so this is the real
    // milliseconds since then; after a wrap the offset was just reset, so it is 0.
    const uint32_t realStep = now - m_offset - m_clock;
    m_lastStepMs = realStep;
    m_previousClock = m_clock;
    // The scaled step is rounded: 16 ms at a factor of 0.5 advances the clock by 8. The returned
    // step stays the unscaled one.
    m_clock = m_previousClock + static_cast<uint32_t>(std::lround(static_cast<double>(realStep) * m_speedFactor));
    m_offset = now - m_clock;
    m_time = static_cast<float>(m_clock) / 1000.0f;
    m_step = static_cast<float>(realStep) / 1000.0f;

    // A 3000 ms stall with the default maximum advances the clock by only 1000 ms with a step of
    // 1.0. The real-minus-engine gap is recomputed only here.
    if (m_step > m_maxStep) {
        m_clock = m_previousClock + static_cast<uint32_t>(std::lround(m_maxStep * 1000.0f));
        m_offset = now - m_clock;
        m_step = m_maxStep;
        m_time = static_cast<float>(m_previousClock) / 1000.0f + m_maxStep;
        m_realMinusEngine = static_cast<float>(now) / 1000.0f - m_time;
    }
    ++m_frameCount;
}
