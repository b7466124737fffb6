/*
 * Update eases both smoothed values first, so the phase advances by this frame's speed factor;
 * Hold arms a value's second target until a given time.
 */
#include "Engine/engine/WindSway.h"

#include <cmath>

void CZPH_WindSway::Update(float now, float frameStep) {
    m_factor.Update(now);
    m_speed.Update(now);
    m_phase = std::fmod(frameStep * m_speed.value + m_phase, kTwoPi);
}

void CZPH_WindSway::ResetUpdateTimes() {
    m_factor.lastUpdate = 0.0f;
    m_speed.lastUpdate = 0.0f;
}

void CZPH_WindSway::Hold(CZPH_SmoothedFloat& value, float target, float until) {
    value.secondTarget = target;
    value.holdUntil = until;
    value.hold = true;
}
