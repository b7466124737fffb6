#pragma once
#include <cstdint>

// What the targeting, the guard-range window and the HUD keep between frames.
struct MVL_TargetingState {
    static constexpr uint8_t kFollow = 0, kApproachToAttack = 1, kApproachToUse = 2;

    uint8_t followMode = kFollow;
    // The entity the guard skill watches; id 0 when none. Set by the guard messages.
    uint32_t guardedId = 0;
    float guardRangeSquared = 0.0f;
    bool guardInRange = false;
    bool guardNameShown = false;
    // The HP gauge blinks while health is low.
    bool hpBlinking = false;
    bool hpGaugeShown = true;
    uint32_t hpToggleTick = 0;
};
