#pragma once
#include "Engine/core/EngineEvent.h"
#include "Engine/core/MathLib.h"
#include "Engine/core/RandomSource.h"

#include <cstdint>
#include <optional>

// Where the decal of event 384 (random decal) or 385 (placed decal) goes. The first argument holds the
// first decal type in its low and the last in its high 16 bits; the third points to the world matrix M.
struct CZPH_DecalPlacement {
    Matrix4 world;                                             // T x M, T the offset (dx, 0, dz) in M's frame
    uint32_t type;
};

inline constexpr uint32_t kEventRandomDecal = 384;
inline constexpr uint32_t kEventPlacedDecal = 385;

// The type is first + random modulo the type count (at least 1). Event 384 scatters within its radius (the
// second argument; below 1 it becomes 1 and is written back): each offset is random modulo twice the
// radius, minus the radius. Event 385 takes dx from the low and dz from the high 16 bits of the second
// argument, each signed. Nothing without a matrix.
std::optional<CZPH_DecalPlacement> PlaceDecal(CZPH_EngineEvent& event, RandomSource& random);
