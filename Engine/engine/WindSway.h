#pragma once
#include "Engine/core/SmoothedFloat.h"

// The wind sway of billboards: how far they sway (factor), how fast (speed factor), and the phase the
// billboards read. Console events steer both values, for a while or for good.
class CZPH_WindSway {
public:
    static constexpr float kTwoPi = 6.2831854820251465f;

    // Both values eased at the engine time, then phase = (frame step x speed factor + phase) mod 2 pi.
    void Update(float now, float frameStep);
    // A scene load starts the engine time again: both values count their next step from 0.
    void ResetUpdateTimes();

    void SetFactorTarget(float target) { m_factor.target = target; }
    void SetSpeedTarget(float target) { m_speed.target = target; }
    // The value aims at the second target until now + duration, then at its target again.
    void HoldFactor(float target, float now, float duration) { Hold(m_factor, target, now + duration); }
    void HoldSpeed(float target, float now, float duration) { Hold(m_speed, target, now + duration); }

    float Factor() const { return m_factor.value; }
    float SpeedFactor() const { return m_speed.value; }
    float Phase() const { return m_phase; }

private:
    static void Hold(CZPH_SmoothedFloat& value, float target, float until);

    CZPH_SmoothedFloat m_factor{1.0f, 1.0f, 0.5f, 0.5f};
    CZPH_SmoothedFloat m_speed{1.0f, 1.0f, 0.5f, 0.5f};
    float m_phase = 0.0f;
};
