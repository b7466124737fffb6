#pragma once

// A body circling the world once a day: the sun (phase 0) and the moon (phase pi) that the scenes take
// their light directions from.
struct CZPH_Orbit {
    float phase = 0.0f;                                        // radians
    float radius = 0.0f;
    float angle = 0.0f;                                        // 0 ... 2 pi
    float x = 0.0f;                                            // cos(angle) x radius
    float y = 0.0f;                                            // sin(angle) x radius

    // Angle = time of day / 86400 x 2 pi - pi + phase: midnight puts a body of phase 0 at angle pi.
    void Update(float timeOfDay);
};
