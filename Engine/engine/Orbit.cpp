/*
 * Turns seconds of the day into an angle, one turn per 86400 s with midnight at −π plus phase, and
 * a point on a circle of that radius.
 */
#include "Engine/engine/Orbit.h"

#include <cmath>

void CZPH_Orbit::Update(float timeOfDay) {
    constexpr float kPi = 3.14159265358979f;
    constexpr float kTwoPi = 2.0f * kPi;
    angle = timeOfDay * (1.0f / 86400.0f) * kTwoPi - kPi + phase;
    if (angle < 0.0f)
        angle += kTwoPi;
    else if (angle > kTwoPi)
        angle -= kTwoPi;
    y = std::sin(angle) * radius;
    x = std::cos(angle) * radius;
}
