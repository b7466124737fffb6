#pragma once
#include <cstdint>

// What the view distance must respect of the shown scene: its kind word and its own minimum.
struct CZPH_ViewDistanceScene {
    uint32_t kind;
    float minimum;
};

inline constexpr float kMinViewDistance = 15000.0f;
inline constexpr float kMaxViewDistance = 50000.0f;
inline constexpr float kKind2MinViewDistance = 25500.0f;

// 15000 to 50000 (a NaN is taken as 15000); then, in a scene of kind 2, at least 25500, in a scene of kind 1 at least the scene's own
// minimum. scene is null when none is shown.
float ClampViewDistance(float distance, const CZPH_ViewDistanceScene* scene);
