#pragma once
#include <cstdint>

// The entity whose name and range the guard-range window shows; id 0 when none.
struct MVL_TrackedEntity {
    uint32_t id = 0;
    float rangeSquared = 0.0f;
    uint8_t inRange = 0;
    uint8_t nameShown = 0;                   // the window shows the entity's name and health
};
