#pragma once
#include "Engine/core/MathLib.h"

// A colour or direction that eases towards its target at a rate per second. While the hold flag is set it
// aims at the second target instead, until the hold-until time has passed. A last time below 0 makes the
// next update snap to the target.
struct CZPH_SmoothedVector3 {
    Vector3 current{0.0f, 0.0f, 0.0f};
    Vector3 target{0.0f, 0.0f, 0.0f};
    Vector3 secondTarget{0.0f, 0.0f, 0.0f};
    float holdUntil = 0.0f;                                // seconds, in the time Update is given
    float lastTime = 0.0f;
    float rate = 1.0f;
    bool hold = false;

    // Current and target both, and the next update snaps.
    void Reset(const Vector3& value);
    // Moves current by (aim - current) x elapsed x rate, the step held to 1 so that a long frame lands on the
    // aim instead of passing it.
    void Update(float now);
};
