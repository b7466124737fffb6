#pragma once
#include <cstdint>

inline constexpr uint32_t kBrushNotCollidable = 0x1;

inline constexpr uint32_t kBrushVertexFloats = 11;         // 44-byte vertices, position first

// What collision reads of a brush: its flags, its triangle list and the surface value of its triangles.
// The brush reader has checked every index against the vertex count.
struct CZPH_BrushFaces {
    uint32_t flags = 0;
    uint32_t faceCount = 0;                                // triangles; indices holds 3 per face
    const float* vertices = nullptr;
    const uint16_t* indices = nullptr;
    float surface = 1.0f;
};
