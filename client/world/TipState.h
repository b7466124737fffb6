#pragma once
#include <cstdint>

// The tip of the day shown last and whether the player chose to leave the tutorial; both last while the game
// object lives (the tip flags themselves are kept with the player's data).
struct MVL_TipState {
    int32_t current = 0;                     // tip entry 0-9 welcome lines, 10 and above the tips
    bool tutorialLeft = false;
};
