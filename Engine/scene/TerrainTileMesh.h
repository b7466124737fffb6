#pragma once
#include "Engine/scene/TerrainGrid.h"

#include <cstdint>

// One level of detail of a tile: a triangle list over the tile's 121 vertices. All three levels keep the 40
// border vertices, so neighbouring tiles of different levels share their edges.
struct CZPH_TerrainLevel {
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t triangleCount;
    uint32_t startIndex;                       // in the shared index buffer, where the levels lie back to back
};

// What every tile's mesh shares: the three index tables and the two texture-coordinate sets.
class CZPH_TerrainTileMesh {
public:
    static constexpr uint32_t kLevels = 3;
    static constexpr uint32_t kTotalIndices = 1200;
    static constexpr uint16_t kMirrorU = 0x80;
    static constexpr uint16_t kMirrorV = 0x100;

    // Level 0 the full grid (200 triangles), 1 of 81 vertices (120), 2 of 61 vertices (80).
    static const CZPH_TerrainLevel& Level(uint32_t level);
    // The first coordinate set of a tile's 121 vertices: the 0-1 grid turned by the orientation's bits 0-1,
    // then u mirrored by 0x80 and v by 0x100.
    static void SetTileUVs(CZPH_TerrainRenderVertex* vertices, uint16_t orientation);
    // The second coordinate set: the vertex's place in its chunk, 0 to 1 over the chunk's 12 tiles.
    static void SetChunkUVs(CZPH_TerrainRenderVertex* vertices, uint32_t rowInChunk, uint32_t columnInChunk);
};
