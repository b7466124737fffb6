#pragma once
#include "platform/gfx/D3D9Types.h"

#include <cstdint>

// Light flags of a placed light (bit value 1 is the file's own).
inline constexpr uint32_t kLightTimeWindow = 0x2;          // shines only inside its window of the day
inline constexpr uint32_t kLightAnimated = 0x4;            // blinks, or with kLightFlicker flickers
inline constexpr uint32_t kLightFlicker = 0x8;
inline constexpr uint32_t kLightNotSelectable = 0x20;      // never offered to the dynamic selection
inline constexpr uint32_t kLightFlickerOn = 0x200;         // run-time state of a flickering light

// A point light placed by the scene file. The device description's colours are rewritten every frame from
// the base colours by the light selection, which also keeps its fade, toggle time and score here.
struct CZPH_SceneLight {
    plat::D3DLIGHT9 light;
    plat::D3DCOLORVALUE baseDiffuse;
    plat::D3DCOLORVALUE baseSpecular;
    plat::D3DCOLORVALUE baseAmbient;                             // alpha 0
    int32_t lightId = 0;                                   // record index + 10
    int32_t placement = 0;
    uint32_t flags = 0;
    float distanceTerm = 0.0f;                             // squared view distance minus squared range
    int32_t offered = 0;                                   // set while in this frame's offered list
    float windowStart = 0.0f;                              // seconds of the day
    float windowEnd = 0.0f;
    float blinkFraction = 0.0f;                            // part of the period a blinking light is bright
    float blinkPeriod = 0.0f;                              // seconds
    float lastToggle = 0.0f;
    float fade = 0.0f;                                     // 0 .. 1
    float score = 0.0f;
};
