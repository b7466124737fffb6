#pragma once
#include <cstdint>

// What the targeting and the HUD keep between frames.
struct MVL_TargetingState {
    static constexpr uint8_t kFollow = 0, kApproachToAttack = 1, kApproachToUse = 2;

    uint8_t followMode = kFollow;
    // The HP gauge blinks while health is low.
    bool hpBlinking = false;
    bool hpGaugeShown = true;
    uint32_t hpToggleTick = 0;
};
