#pragma once

// A character's own clock: it follows the engine time it is given, scaled by the rate and cut to the
// maximum step, so a long stall does not jump the animations. Steps too small to count wait until they add up.
class CZPH_AnimTimer {
public:
    static constexpr float kMinStep = 0.00001f;

    // Moves the clock to engine time t (seconds).
    void Update(float t);

    float lastTime = 0.0f;
    float time = 0.0f;
    float elapsed = 0.0f;
    float maxStep = 1.0f;
    float rate = 1.0f;
    bool paused = false;
};
