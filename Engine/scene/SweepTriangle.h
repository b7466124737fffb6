#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

// A triangle's plane as the swept-ellipsoid solver reads it: unit normal, offset d = -(normal . corner 0),
// the corners, and the surface value that scales a walker's slide.
struct CZPH_TrianglePlane {
    Vector3 normal;
    float d;
    Vector3 corners[3];
    float surface;
};

inline constexpr uint16_t kSweepSourceBox = 0xFFFF;

// One triangle the mover is tested against, in ellipsoid space.
struct CZPH_SweepTriangle {
    CZPH_TrianglePlane plane;
    uint16_t source;                                      // brush index, 0 for terrain, kSweepSourceBox for box faces
    uint16_t triangle;
    uint32_t isBrush;
    uint32_t owner;                                       // owner word of the box a face came from
};
